# The cross-promotion panel end to end: the game binary headless on a frame of SIZE, its
# more-games badge in mode 1, the app list and the icons from tk-test-server; the trace's scene,
# layer, host and http lines (the port written PORT; the replies, which come back in any order,
# compared as a set) against the expected file; the screenshots land in WORK.
#   cmake -DSERVER=... -DBINARY=... -DLIST=... -DSCRIPT=... -DEXPECTED=... -DWORK=... -DSIZE=WxH -P check_panel.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
string(REPLACE "x" ";" size_parts ${SIZE})
list(GET size_parts 0 width)
math(EXPR off "(${width} - 960) / 2")
foreach(x 210 330 345 480 795)
  math(EXPR X${x} "${x} + ${off}")
endforeach()
math(EXPR BADGE_X "${width} - 70")
file(READ ${SCRIPT} template)
string(CONFIGURE "${template}" script @ONLY)
file(WRITE ${WORK}/panel.script "${script}")
execute_process(
  COMMAND ${SERVER} ${LIST} ${WORK}/served -- ${BINARY} --headless --size ${SIZE} --start HomeLayer
          --data-dir ${WORK}/data --clock-start 1797940800 --more-games-mode 1
          --app-list-server http://127.0.0.1:{PORT} --script ${WORK}/panel.script --trace ${WORK}/trace.txt
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tinker-kitchen exited with ${status}:\n${output}")
endif()
file(STRINGS ${WORK}/trace.txt traced REGEX "^[0-9.]+ (scene|layer|host|http-get|http-done)( |$)")
set(ordered)
set(replies)
foreach(line IN LISTS traced)
  string(REGEX REPLACE "127\\.0\\.0\\.1:[0-9]+" "127.0.0.1:PORT" line "${line}")
  if(line MATCHES "^[0-9.]+ http-done ")
    list(APPEND replies "${line}")
  else()
    list(APPEND ordered "${line}")
  endif()
endforeach()
list(SORT replies)
file(STRINGS ${EXPECTED} expected REGEX "^[0-9]")
set(expected_ordered)
set(expected_replies)
foreach(line IN LISTS expected)
  if(line MATCHES "^[0-9.]+ http-done ")
    list(APPEND expected_replies "${line}")
  else()
    list(APPEND expected_ordered "${line}")
  endif()
endforeach()
list(SORT expected_replies)
if(NOT ordered STREQUAL expected_ordered OR NOT replies STREQUAL expected_replies)
  string(REPLACE ";" "\n" got "${ordered};${replies}")
  message(FATAL_ERROR "trace differs from ${EXPECTED}\n--- traced (replies sorted)\n${got}")
endif()
