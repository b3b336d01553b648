# Runs PLAYER with ARGS (separated by "|") and checks that what the sample scripts logged, with the
# shell's application events around it, is exactly GOLDEN. Regenerate GOLDEN on purpose by running
# with -DUPDATE=1.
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
# of standard output are the entries, each with its managed stack on the lines after it.
string(REPLACE ";" "\\;" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
set(logged "")
foreach(line IN LISTS lines)
  if(line MATCHES "^(SampleBehaviour|FaultyBehaviour|NullReferenceException|-> )")
    string(APPEND logged "${line}\n")
  endif()
endforeach()

if(UPDATE)
  file(WRITE "${GOLDEN}" "${logged}")
  return()
endif()
file(READ "${GOLDEN}" expected)
if(NOT "${logged}" STREQUAL "${expected}")
  message(FATAL_ERROR "the scripts' log differs from ${GOLDEN}\n--- logged:\n${logged}--- expected:\n${expected}")
endif()
