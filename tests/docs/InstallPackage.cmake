# Installs the build tree BUILD_DIR into a fresh PREFIX, as `cmake --install` does for a user.
#   cmake -DBUILD_DIR=<build tree> -DPREFIX=<scratch prefix> -P InstallPackage.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} --prefix ${PREFIX} failed:\n${out}${err}")
endif()
