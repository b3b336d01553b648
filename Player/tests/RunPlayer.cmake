# Runs PLAYER with ARGS (separated by "|") and checks its exit status and that each of
# EXPECTED_LINES (separated by "|") appears in its combined output, in that order.
string(REPLACE "|" ";" args "${ARGS}")
execute_process(
  COMMAND "${PLAYER}" ${args}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 60)
set(output "${out}\n${err}")
message(STATUS "exit status ${status}\n${output}")

if(NOT "${status}" STREQUAL "${EXPECTED_STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECTED_STATUS}")
endif()

string(REPLACE "|" ";" expected "${EXPECTED_LINES}")
set(rest "${output}")
foreach(line IN LISTS expected)
  string(FIND "${rest}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing (or out of order): \"${line}\"")
  endif()
  string(LENGTH "${line}" length)
  math(EXPR after "${at} + ${length}")
  string(SUBSTRING "${rest}" ${after} -1 rest)
endforeach()
