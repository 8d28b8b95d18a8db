# 64-bit ARM Linux, built with Debian's cross compiler (g++-aarch64-linux-gnu) and run, tests and
# test discovery included, under qemu-aarch64 (qemu-user) with the target's libraries from
# /usr/aarch64-linux-gnu. scripts/cross-test.sh arm64 builds and tests with it:
#   cmake -S . -B build/cross/arm64/build -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ZIR_TARGET_TRIPLE aarch64-linux-gnu)
set(ZIR_TARGET_ROOT /usr/${ZIR_TARGET_TRIPLE})
set(CMAKE_C_COMPILER ${ZIR_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZIR_TARGET_TRIPLE}-g++)

# Programs of the target run through qemu; -L gives it the target's dynamic loader and libraries.
find_program(ZIR_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZIR_QEMU_AARCH64} -L ${ZIR_TARGET_ROOT})

# Libraries, headers and packages come from the target's tree (and the folders given with
# CMAKE_PREFIX_PATH or <Package>_DIR), programs from the host.
list(APPEND CMAKE_FIND_ROOT_PATH ${ZIR_TARGET_ROOT})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
