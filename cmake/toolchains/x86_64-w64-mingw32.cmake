# Windows x64 with Debian's mingw-w64 cross compiler (the posix-threads variant, on which
# std::thread and the standard mutexes work); the programs run under Wine. Used as
#   cmake -S . -B build/windows --toolchain cmake/toolchains/x86_64-w64-mingw32.cmake \
#         -DCMAKE_PREFIX_PATH=<the target's prefixes>
# The target's own libraries (GoogleTest built for Windows, a folder holding the Boost headers)
# are found through CMAKE_PREFIX_PATH (or GTest_DIR and Boost_INCLUDE_DIR, as scripts/cross-test.sh
# gives them); the host's /usr/include is never searched. Test discovery runs the test programs
# while building: start Wine's server and its services before the build, as
# scripts/cross-test.sh windows does, so that they never hold a build or test pipe open.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZIR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZIR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZIR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZIR_MINGW_TRIPLE}-windres)

# Headers, libraries and packages come from the mingw sysroot and the prefixes given, never from
# the host; programs (the build tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ZIR_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine runs the programs: ctest, the tests' discovery, CMake's try_run. Debian keeps wine64 off
# PATH. The DLLs a program needs are found through WINEPATH: the mingw runtime (libstdc++, libgcc,
# winpthread) and the folder of the library's own DLL in this build. WINEPATH is a list with ';',
# which a CMake list cannot hold, so the emulator is a small script written into the build. The
# script waits for Wine and passes its status on instead of replacing itself with it: with wine64
# as ctest's own child, about one test start in two thousand ended at once, with no output and a
# failing status (seen in one full run of the suite in five); behind a waiting shell none did in
# 55 full runs.
find_program(ZIR_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
if(NOT ZIR_WINE64)
  find_program(ZIR_WINE64 NAMES wine64 wine)
endif()
if(ZIR_WINE64)
  file(GLOB ZIR_MINGW_RUNTIME_DIRS /usr/lib/gcc/${ZIR_MINGW_TRIPLE}/*-posix)
  set(ZIR_WINEPATH ${CMAKE_BINARY_DIR}/src/core ${ZIR_MINGW_RUNTIME_DIRS} /usr/${ZIR_MINGW_TRIPLE}/lib)
  list(TRANSFORM ZIR_WINEPATH PREPEND "Z:")
  list(TRANSFORM ZIR_WINEPATH REPLACE "/" "\\\\")
  set(ZIR_WINE_SCRIPT ${CMAKE_BINARY_DIR}/zir-wine64.sh)
  file(WRITE ${ZIR_WINE_SCRIPT}
    "#!/bin/sh\n"
    "# Runs a Windows program of this build under Wine (written by ${CMAKE_CURRENT_LIST_FILE}).\n"
    "WINEPATH='${ZIR_WINEPATH}'\${WINEPATH:+';'\$WINEPATH}\n"
    "WINEDEBUG=\${WINEDEBUG:--all}\n"
    "export WINEPATH WINEDEBUG\n"
    "'${ZIR_WINE64}' \"\$@\"\n")
  set(CMAKE_CROSSCOMPILING_EMULATOR /bin/sh ${ZIR_WINE_SCRIPT})
endif()
