# Runs the game binary headless on a script with --trace and compares the trace's scene, store,
# music, host, gate and open lines (times included) with the expected file.
#   cmake -DBINARY=... -DSCRIPT=... -DEXPECTED=... -DWORK=... [-DSTART=Class] [-DEXTRA="a;b"]
#         -P check_trace.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(start_args)
if(START)
  set(start_args --start ${START})
endif()
execute_process(
  COMMAND ${BINARY} --headless ${start_args} --data-dir ${WORK}/data --clock-start 1797940800
          --script ${SCRIPT} --trace ${WORK}/trace.txt ${EXTRA}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tinker-kitchen exited with ${status}:\n${output}")
endif()
file(STRINGS ${WORK}/trace.txt traced REGEX "^[0-9.]+ (scene|store|music|music-[a-z]+|host|gate|open)( |$)")
file(STRINGS ${EXPECTED} expected)
if(NOT traced STREQUAL expected)
  string(REPLACE ";" "\n" traced_text "${traced}")
  string(REPLACE ";" "\n" expected_text "${expected}")
  message(FATAL_ERROR "trace differs from ${EXPECTED}\n--- expected\n${expected_text}\n--- traced\n${traced_text}")
endif()
