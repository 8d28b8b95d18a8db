# Builds one program of the documentation against the installed package, as a user would (one
# compiler call with the flags pkg-config gives), runs it once per output block with that block's
# variables set, and compares what it prints with the block.
#
#   cmake -DNAME=<page>.<n> -DPAGE=<page.md> -DLINE=<line> -DDIR=<dir> -DOUTPUTS=<k>
#         -DPREFIX=<install prefix> -DLIBDIR=<lib dir under it> -DCXX=<compiler>
#         "-DFLAGS=<compile and link flags>" ["-DEMULATOR=<emulator and its arguments>"]
#         ["-DPACKAGES=<pkg-config packages, comma-separated>"]
#         -P RunProgram.cmake
#
# <dir> holds <page>.cpp, output<i>.txt and env<i>.txt (written by DocBlocks.cmake). A line of an
# output block may hold placeholders for what changes from run to run or machine to machine:
#   <thread id>  a thread's number       <date>    YYYY/MM/DD      <time>  hh:mm:ss
#   <line>       a source line number    <number>  a decimal number (a timing)
#   <prefix>     the folder the package is installed in
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/DocBlocks.cmake)

string(REGEX REPLACE "\\.[0-9]+$" "" page_name "${NAME}")
set(where "${PAGE}:${LINE} (${NAME})")

# ---- build ----------------------------------------------------------------------------------
set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
execute_process(COMMAND pkg-config --cflags --libs zircore
  OUTPUT_VARIABLE pc_flags ERROR_VARIABLE pc_error RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  zir_doc_fail("${where}: pkg-config does not find zircore under ${PREFIX}" "${pc_error}")
endif()
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
# A program that needs other packages (fmt and spdlog) is built with them where pkg-config finds
# them all, and skipped elsewhere (in a cross build too: pkg-config would find the build machine's).
if(PACKAGES AND EMULATOR)
  message(STATUS "docs program skipped: ${PACKAGES} of the target system are not looked for in a cross build")
  return()
endif()
if(PACKAGES)
  string(REPLACE "," ";" packages "${PACKAGES}")
  execute_process(COMMAND pkg-config --exists ${packages} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(STATUS "docs program skipped: pkg-config does not find ${PACKAGES}")
    return()
  endif()
  execute_process(COMMAND pkg-config --cflags --libs ${packages}
    OUTPUT_VARIABLE more_flags RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(more_flags UNIX_COMMAND "${more_flags}")
  list(APPEND pc_flags ${more_flags})
endif()
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}") # a cross build's programs run inside it
execute_process(COMMAND ${CXX} ${flags} ${page_name}.cpp ${pc_flags} "-Wl,-rpath,${PREFIX}/${LIBDIR}" -o program
  WORKING_DIRECTORY "${DIR}" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  zir_doc_fail("${where}: the program does not build" "${CXX} ${FLAGS} ${page_name}.cpp ...\n${out}${err}")
endif()

# ---- comparison -----------------------------------------------------------------------------
# Whether the printed line matches the expected one, placeholders included.
function(line_matches expected printed result_var)
  if(NOT expected MATCHES "<(thread id|date|time|line|number|prefix)>")
    if(expected STREQUAL printed)
      set(${result_var} TRUE PARENT_SCOPE)
    else()
      set(${result_var} FALSE PARENT_SCOPE)
    endif()
    return()
  endif()
  string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" pattern "${expected}")
  string(REPLACE "<thread id>" "[0-9]+" pattern "${pattern}")
  string(REPLACE "<date>" "[0-9][0-9][0-9][0-9]/[0-9][0-9]/[0-9][0-9]" pattern "${pattern}")
  string(REPLACE "<time>" "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]" pattern "${pattern}")
  string(REPLACE "<line>" "[0-9]+" pattern "${pattern}")
  string(REPLACE "<number>" "[-+]?[0-9]+(\\.[0-9]+)?(e[-+]?[0-9]+)?" pattern "${pattern}")
  string(REPLACE "<prefix>" "/.+" pattern "${pattern}")
  if(printed MATCHES "^${pattern}$")
    set(${result_var} TRUE PARENT_SCOPE)
  else()
    set(${result_var} FALSE PARENT_SCOPE)
  endif()
endfunction()

# ---- runs -----------------------------------------------------------------------------------
# The variables the documented programs read are unset first, so the caller's own settings of
# them cannot change a run.
execute_process(COMMAND ${CMAKE_COMMAND} -E environment OUTPUT_VARIABLE environment)
string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_]*(_LOG|_LEVEL|_PREFIX|_FLUSH)=" log_variables "${environment}")
foreach(v IN LISTS log_variables)
  string(REGEX REPLACE "[\n=]" "" v "${v}")
  unset(ENV{${v}})
endforeach()
unset(ENV{NUMBER_OF_PROCESSORS})

# A program without an output block prints nothing.
set(runs ${OUTPUTS})
if(runs EQUAL 0)
  set(runs 1)
endif()
foreach(k RANGE 1 ${runs})
  set(env "")
  if(OUTPUTS GREATER 0)
    file(READ "${DIR}/env${k}.txt" env)
  endif()
  set(names "")
  set(rest "${env}")
  while(rest MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=([^ ]*) *(.*)$")
    set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
    list(APPEND names ${CMAKE_MATCH_1})
    set(rest "${CMAKE_MATCH_3}")
  endwhile()
  if(NOT rest STREQUAL "")
    message(FATAL_ERROR "${where}: output block ${k}: \"${rest}\" is not NAME=value")
  endif()

  set(run_dir "${DIR}/run${k}")
  file(REMOVE_RECURSE "${run_dir}")
  file(MAKE_DIRECTORY "${run_dir}")
  execute_process(COMMAND ${emulator} "${DIR}/program" WORKING_DIRECTORY "${run_dir}"
    OUTPUT_VARIABLE printed ERROR_VARIABLE err RESULT_VARIABLE rc)
  foreach(n IN LISTS names)
    unset(ENV{${n}})
  endforeach()
  set(run "${where}, output block ${k}")
  if(NOT env STREQUAL "")
    string(APPEND run " (run with ${env})")
  endif()
  if(NOT rc EQUAL 0)
    zir_doc_fail("${run}: the program ends with ${rc}" "--- printed:\n${printed}--- on standard error:\n${err}")
  endif()

  set(expected "")
  if(OUTPUTS GREATER 0)
    file(READ "${DIR}/output${k}.txt" expected)
  endif()
  set(left_expected "${expected}")
  set(left_printed "${printed}")
  set(number 0)
  while(NOT left_expected STREQUAL "" OR NOT left_printed STREQUAL "")
    math(EXPR number "${number} + 1")
    if(left_expected STREQUAL "")
      zir_doc_fail("${run}: line ${number} is printed but not shown" "--- printed:\n${printed}")
    endif()
    if(left_printed STREQUAL "")
      zir_doc_fail("${run}: line ${number} is shown but not printed" "--- printed:\n${printed}")
    endif()
    zir_take_line(left_expected want)
    zir_take_line(left_printed got)
    line_matches("${want}" "${got}" same)
    if(NOT same)
      zir_doc_fail("${run}: line ${number} differs" "  shown:   \"${want}\"\n  printed: \"${got}\"\n--- printed:\n${printed}")
    endif()
  endwhile()
  if(NOT printed STREQUAL "" AND NOT printed MATCHES "\n$")
    message(FATAL_ERROR "${run}: the last line printed ends without a line break")
  endif()
  message(STATUS "${run}: ${number} lines as shown")
endforeach()
