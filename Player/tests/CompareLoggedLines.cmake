# Runs PLAYER with ARGS (separated by "|") and checks that the lines of its log that match the
# regular expression LINES are exactly GOLDEN, in that order. Regenerate GOLDEN on purpose by
# running with -DUPDATE=1.
if(NOT DEFINED LINES)
  message(FATAL_ERROR "LINES (the regular expression of the lines to compare) is not set")
endif()
string(REPLACE "|" ";" args "${ARGS}")
execute_process(
  COMMAND "${PLAYER}" ${args}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 60)
if(NOT "${status}" STREQUAL "0")
  message(FATAL_ERROR "exit status ${status}\n${out}\n${err}")
endif()

# The log writes each entry to the console plain and once more behind a time stamp: the plain lines
# of standard output are the entries, each with its managed stack (if any) on the lines after it.
string(REPLACE ";" "\\;" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
set(logged "")
foreach(line IN LISTS lines)
  if(line MATCHES "${LINES}")
    string(APPEND logged "${line}\n")
  endif()
endforeach()

if(UPDATE)
  file(WRITE "${GOLDEN}" "${logged}")
  return()
endif()
file(READ "${GOLDEN}" expected)
if(NOT "${logged}" STREQUAL "${expected}")
  message(FATAL_ERROR "the logged lines differ from ${GOLDEN}\n--- logged:\n${logged}--- expected:\n${expected}")
endif()
