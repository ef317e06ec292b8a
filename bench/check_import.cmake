# Imports a generated log with the real program ("vintrel /I .") into an empty directory and
# compares the database and the archive byte for byte with what the generator wrote: the
# benchmarks rely on the two agreeing. Run by ctest with GENERATE, VINTREL and WORK.

cmake_policy(SET CMP0007 NEW)
set(lines 3000)

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${GENERATE} ${WORK}/expected ${lines} 11 --today 12-22-2026
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vintrel_generate failed: ${status}")
endif()
file(MAKE_DIRECTORY ${WORK}/run)
file(COPY ${WORK}/expected/DOWNLOAD.TXT DESTINATION ${WORK}/run)
file(WRITE ${WORK}/no_keys "")

execute_process(COMMAND ${VINTREL} /I .
                WORKING_DIRECTORY ${WORK}/run
                INPUT_FILE ${WORK}/no_keys
                OUTPUT_FILE ${WORK}/screen.txt
                ERROR_FILE ${WORK}/errors.txt
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(READ ${WORK}/screen.txt screen)
  message(FATAL_ERROR "vintrel /I . ended with ${status}; screen:\n${screen}")
endif()
if(EXISTS ${WORK}/run/DOWNLOAD.TXT)
  message(FATAL_ERROR "the import left DOWNLOAD.TXT behind")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/expected/DOWNLOAD.OLD
                        ${WORK}/run/DOWNLOAD.OLD RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "DOWNLOAD.OLD differs from the generated one")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/expected/TALVEX.DAT
                        ${WORK}/run/TALVEX.DAT RESULT_VARIABLE different)
if(different)
  # Name the first record that differs, with both versions, so the fault is easy to find.
  file(SIZE ${WORK}/expected/TALVEX.DAT expected_size)
  file(SIZE ${WORK}/run/TALVEX.DAT actual_size)
  file(READ ${WORK}/expected/TALVEX.DAT expected HEX)
  file(READ ${WORK}/run/TALVEX.DAT actual HEX)
  file(READ ${WORK}/expected/DOWNLOAD.TXT log)
  string(REPLACE "\n" ";" log_lines "${log}")
  math(EXPR last "${lines} - 1")
  foreach(record RANGE ${last})
    math(EXPR offset "${record} * 124")
    string(SUBSTRING "${expected}" ${offset} 124 want)
    string(SUBSTRING "${actual}" ${offset} 124 got)
    if(NOT want STREQUAL got)
      list(GET log_lines ${record} line)
      math(EXPR number "${record} + 1")
      message(FATAL_ERROR
              "TALVEX.DAT differs (${actual_size} bytes, expected ${expected_size}); first at "
              "record ${number}, from the line\n  ${line}\nexpected ${want}\nactual   ${got}")
    endif()
  endforeach()
  message(FATAL_ERROR "TALVEX.DAT is ${actual_size} bytes, expected ${expected_size}")
endif()
