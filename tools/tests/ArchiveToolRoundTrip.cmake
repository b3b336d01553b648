# Writes an LZMA-blocks archive with an LZ4 blocks info at the end from INPUT with vemro-archive and
# checks what vemro-archdump prints of it.
execute_process(COMMAND "${ARCHIVE}" --blocks lzma --chunk 8192 --info lz4 --info-at-end "${OUT}"
                        --serialized "CAB-1=${INPUT}" "text/golden.txt=${INPUT}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vemro-archive failed (${status}): ${out}${err}")
endif()
execute_process(COMMAND "${ARCHDUMP}" "${OUT}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE "${OUT}")
message(STATUS "${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vemro-archdump failed (${status}): ${out}${err}")
endif()
file(SIZE "${INPUT}" size)
foreach(expected "Header: VemroFS (current format), version 6, \"5.x.x\", \"1.0.0f1\""
                 "flags 0x" "kind 1" "Nodes: 2" "size ${size}, flags 4, path CAB-1"
                 "size ${size}, flags 0, path text/golden.txt")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing: ${expected}")
  endif()
endforeach()
string(FIND "${out}" "unreadable" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "a node did not read whole")
endif()
