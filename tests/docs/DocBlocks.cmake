# Reads the fenced code blocks of one Markdown page, following the convention of docs/README.md:
#   ```cpp                  a complete program: compiled against the installed package and run
#   ```cpp fmt              a complete program that uses fmt and spdlog too: the same, built with
#                           them where pkg-config finds both (the test is skipped elsewhere)
#   ```cpp fragment         a piece of code: not compiled
#   ```text output [V=x ...] what the program above prints, run with the variables V=x ... set;
#                           it follows its program (or the program's previous output block) with
#                           only prose in between
#   ```sh, ```cmake, ```text commands, build files and sample text: not run
#
# zir_doc_blocks(<page.md> <name> <out_dir>)
#   Writes each program to <out_dir>/<name>.<n>/<name>.cpp and its output blocks to
#   output<k>.txt and env<k>.txt beside it. Sets in the caller's scope:
#     ZIR_DOC_PROGRAMS          the programs' names, <name>.<n>, in page order
#     ZIR_DOC_<name>.<n>_LINE   the line of the program's opening fence
#     ZIR_DOC_<name>.<n>_OUTPUTS the number of its output blocks
#     ZIR_DOC_<name>.<n>_PACKAGES the pkg-config packages it needs besides zircore ("fmt,spdlog"
#                               for a cpp fmt block, else empty)
#     ZIR_DOC_PROBLEMS          every break of the convention, one per line (empty when none)
#   With <out_dir> empty nothing is written: the page is only checked.
# Lines are taken one by one from the text (no CMake lists), so ";" and "[" in code stay as they are.

# zir_take_line(<text_var> <line_var>): moves the first line of <text_var> (without its "\n")
# into <line_var>.
function(zir_take_line text_var line_var)
  string(FIND "${${text_var}}" "\n" end)
  if(end EQUAL -1)
    set(${line_var} "${${text_var}}" PARENT_SCOPE)
    set(${text_var} "" PARENT_SCOPE)
  else()
    string(SUBSTRING "${${text_var}}" 0 ${end} line)
    math(EXPR next "${end} + 1")
    string(SUBSTRING "${${text_var}}" ${next} -1 rest)
    set(${line_var} "${line}" PARENT_SCOPE)
    set(${text_var} "${rest}" PARENT_SCOPE)
  endif()
endfunction()

function(zir_doc_blocks page name out_dir)
  file(READ "${page}" text)
  set(programs "")
  set(problems "")
  set(count 0)          # programs so far
  set(current "")       # the program the next output block belongs to
  set(outputs 0)        # output blocks of the current program
  set(in_block FALSE)
  set(line_number 0)
  while(NOT text STREQUAL "")
    zir_take_line(text line)
    math(EXPR line_number "${line_number} + 1")

    if(NOT in_block)
      if(line MATCHES "^[ \t]*```")
        if(NOT line MATCHES "^```")
          string(APPEND problems "${page}:${line_number}: an indented code fence; fences start in column 1\n")
        endif()
        string(REGEX REPLACE "^[ \t]*```[ \t]*" "" info "${line}")
        string(REGEX REPLACE "[ \t]+$" "" info "${info}")
        set(in_block TRUE)
        set(block_line ${line_number})
        set(body "")
      endif()
      continue()
    endif()

    if(NOT line MATCHES "^```[ \t]*$")
      string(APPEND body "${line}\n")
      continue()
    endif()

    # The block ends here: what kind is it?
    set(in_block FALSE)
    if(info STREQUAL "cpp" OR info STREQUAL "cpp fmt")
      math(EXPR count "${count} + 1")
      set(current "${name}.${count}")
      set(outputs 0)
      list(APPEND programs "${current}")
      set(ZIR_DOC_${current}_LINE ${block_line} PARENT_SCOPE)
      set(ZIR_DOC_${current}_OUTPUTS 0 PARENT_SCOPE)
      if(info STREQUAL "cpp fmt")
        set(ZIR_DOC_${current}_PACKAGES "fmt,spdlog" PARENT_SCOPE)
      else()
        set(ZIR_DOC_${current}_PACKAGES "" PARENT_SCOPE)
      endif()
      if(out_dir)
        file(REMOVE_RECURSE "${out_dir}/${current}")
        file(WRITE "${out_dir}/${current}/${name}.cpp" "${body}")
      endif()
    elseif(info STREQUAL "cpp fragment")
      set(current "")
    elseif(info MATCHES "^text output( (.*))?$")
      set(env "${CMAKE_MATCH_2}")
      if(current STREQUAL "")
        string(APPEND problems "${page}:${block_line}: an output block that follows no program\n")
      else()
        math(EXPR outputs "${outputs} + 1")
        set(ZIR_DOC_${current}_OUTPUTS ${outputs} PARENT_SCOPE)
        if(out_dir)
          file(WRITE "${out_dir}/${current}/output${outputs}.txt" "${body}")
          file(WRITE "${out_dir}/${current}/env${outputs}.txt" "${env}")
        endif()
      endif()
    elseif(info MATCHES "^(sh|cmake|text)$")
      set(current "")
    elseif(info STREQUAL "")
      string(APPEND problems "${page}:${block_line}: a code block without a language; write cpp, cpp fmt, cpp fragment, text output, text, sh or cmake\n")
      set(current "")
    else()
      string(APPEND problems "${page}:${block_line}: unknown code block kind \"${info}\"; write cpp, cpp fmt, cpp fragment, text output, text, sh or cmake\n")
      set(current "")
    endif()
  endwhile()
  if(in_block)
    string(APPEND problems "${page}:${block_line}: the code block is not closed\n")
  endif()
  set(ZIR_DOC_PROGRAMS "${programs}" PARENT_SCOPE)
  set(ZIR_DOC_PROBLEMS "${problems}" PARENT_SCOPE)
endfunction()

# zir_doc_fail(<summary> <details>): stops the script, with the details as they stand (an error
# message of its own would be re-flowed as a paragraph) and the summary as the error.
function(zir_doc_fail summary details)
  message(NOTICE "${details}")
  message(FATAL_ERROR "${summary}")
endfunction()
