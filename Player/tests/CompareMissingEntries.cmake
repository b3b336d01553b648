# Runs PLAYER with ARGS (separated by "|") and checks that the lines it logs beginning with
# "Unable to find " are exactly those of GOLDEN, in that order.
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

# The log writes each entry to the console plain and once more behind a time stamp: take the plain
# lines of standard output.
string(REPLACE ";" "\\;" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
set(missing "")
foreach(line IN LISTS lines)
  if(line MATCHES "^Unable to find ")
    string(APPEND missing "${line}\n")
  endif()
endforeach()

file(READ "${GOLDEN}" expected)
if(NOT "${missing}" STREQUAL "${expected}")
  message(FATAL_ERROR "missing entries differ from ${GOLDEN}\n--- logged:\n${missing}--- expected:\n${expected}")
endif()
