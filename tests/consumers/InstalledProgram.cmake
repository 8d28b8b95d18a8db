# Builds examples/consumers/add-subdirectory (ZIR Core built inside an outside project), installs
# it, moves the installed tree elsewhere and runs its program from there: with LD_LIBRARY_PATH
# unset, the program must find the libzircore.so that was installed beside it, through its own
# install run path, and hold no path of the build tree.
#   cmake -DSOURCE_DIR=<ZIR Core tree> -DWORK_DIR=<scratch> -DGENERATOR=<generator>
#         -DCXX=<compiler> -P InstalledProgram.cmake
cmake_minimum_required(VERSION 3.21)

function(run what)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${what} failed (${rc}): ${command}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(build ${WORK_DIR}/build)
set(staged ${WORK_DIR}/staged)
set(moved ${WORK_DIR}/moved)
file(REMOVE_RECURSE ${WORK_DIR})
run("configure" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/consumers/add-subdirectory -B ${build}
    -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DZIRCORE_SOURCE_TREE=${SOURCE_DIR})
run("build" ${CMAKE_COMMAND} --build ${build} --target tile-cache)
run("install" ${CMAKE_COMMAND} --install ${build} --prefix ${staged})
file(RENAME ${staged} ${moved})

# The program and the library, and nothing of the library's own install rules.
file(GLOB_RECURSE installed RELATIVE ${moved} ${moved}/*)
list(SORT installed)
set(expected bin/tile-cache lib/libzircore.so lib/libzircore.so.0.2 lib/libzircore.so.0.2.0)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()

set(program ${moved}/bin/tile-cache)
file(STRINGS ${program} build_paths REGEX "${WORK_DIR}")
if(build_paths)
  message(FATAL_ERROR "${program} holds a path of the build tree: ${build_paths}")
endif()
run("the installed program" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${program})
if(NOT out MATCHES "^tile-cache: 4 tiles, .* found")
  message(FATAL_ERROR "the installed program printed: ${out}")
endif()
# The loader's own account of where the library came from.
run("the loader's list" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH LD_TRACE_LOADED_OBJECTS=1 ${program})
if(NOT out MATCHES "libzircore\\.so\\.0\\.2 => ${moved}/bin/\\.\\./lib/libzircore\\.so\\.0\\.2 ")
  message(FATAL_ERROR "libzircore.so did not come from ${moved}/lib:\n${out}")
endif()
message(STATUS "${program} started from its install tree:\n${out}")
