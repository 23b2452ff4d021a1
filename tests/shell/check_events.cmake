# Runs the game binary headless on a script with --trace (screenshots land in WORK) and checks
# that its first scene and effect lines (or the kinds KINDS names, as "scene|effect|host") match
# the expected file, line by line; each expected line is a regular expression for the whole
# traced line. Lines after the last expected one are not looked at, so what the next screen does
# is its own business, unless EXACT is set: then the trace holds no more lines of those kinds.
# ADD appends steps to the script (";" between steps), so one script serves several checks.
#   cmake -DBINARY=... -DSCRIPT=... -DEXPECTED=... -DWORK=... -DSTART=Class[:level] -DCLOCK=SECONDS
#         [-DKINDS=scene|effect|host] [-DADD="11.60 tap 40 500"] [-DEXACT=1] [-DSIZE=WxH] -P check_events.cmake
# SIZE draws into a smaller frame (the screenshots shrink with it; the script's points do not):
# a long run stays quick under the sanitizers, where every drawn frame costs.
if(NOT DEFINED KINDS)
  set(KINDS "scene|effect")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(ADD)
  file(READ ${SCRIPT} steps)
  string(REPLACE ";" "\n" added "${ADD}")
  file(WRITE ${WORK}/run.script "${steps}\n${added}\n")
  set(SCRIPT ${WORK}/run.script)
endif()
set(size_args "")
if(SIZE)
  set(size_args --size ${SIZE})
endif()
execute_process(
  COMMAND ${BINARY} --headless ${size_args} --start ${START} --data-dir ${WORK}/data --clock-start ${CLOCK}
          --script ${SCRIPT} --trace ${WORK}/trace.txt
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 280)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tinker-kitchen exited with ${status}:\n${output}")
endif()
file(STRINGS ${WORK}/trace.txt traced REGEX "^[0-9.]+ (${KINDS}) ")
file(STRINGS ${EXPECTED} expected REGEX "^[^#]")
list(LENGTH expected count)
list(LENGTH traced have)
set(ok TRUE)
if(have LESS count OR (EXACT AND have GREATER count))
  set(ok FALSE)
else()
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    list(GET expected ${i} pattern)
    list(GET traced ${i} line)
    if(NOT line MATCHES "^${pattern}$")
      set(ok FALSE)
    endif()
  endforeach()
endif()
if(NOT ok)
  string(REPLACE ";" "\n" traced_text "${traced}")
  string(REPLACE ";" "\n" expected_text "${expected}")
  message(FATAL_ERROR "trace differs from ${EXPECTED}\n--- expected\n${expected_text}\n--- traced\n${traced_text}")
endif()
