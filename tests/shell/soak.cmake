# The soak: the robot child plays SECONDS of game time headless (drawing only a screenshot every
# five game minutes), from the home screen on, and the run must hold up: it ends cleanly (under the
# sanitizers, no report), logs no warning or error, serves every dish at least twice, and its
# resident memory in the last ten minutes stays within 5 % of the first ten (the highest minute
# report of each: what a screen holds comes and goes with the screen, a leak only grows).
#   cmake -DBINARY=... -DWORK=... -DSECONDS=3600 -P soak.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/shots)
execute_process(
  COMMAND ${BINARY} --headless --autoplay-shots ${WORK}/shots --run-for ${SECONDS} --clock-start 1797940800
          --data-dir ${WORK}/data --trace ${WORK}/trace.txt
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(WRITE ${WORK}/log.txt "${output}")
if(NOT status EQUAL 0)
  string(LENGTH "${output}" length)
  math(EXPR from "${length} - 4000")
  if(from LESS 0)
    set(from 0)
  endif()
  string(SUBSTRING "${output}" ${from} -1 tail)
  message(FATAL_ERROR "tinker-kitchen exited with ${status} (log: ${WORK}/log.txt):\n${tail}")
endif()

set(problems "")
# Warnings and errors: the robot does nothing a child could not, so none is expected.
string(REPLACE ";" "," lines "${output}")  # a list of lines: no ';' inside one
string(REGEX MATCHALL "(^|\n)[WEF] [^\n]*" warnings "${lines}")
foreach(line ${warnings})
  string(STRIP "${line}" line)
  list(APPEND problems "logged: ${line}")
endforeach()

# Every dish served at least twice.
file(STRINGS ${WORK}/trace.txt meals REGEX " scene UICustomEat level=[0-9]")
list(LENGTH meals visits)
foreach(dish RANGE 7)
  set(served 0)
  foreach(meal ${meals})
    if(meal MATCHES "level=${dish}( |$)")
      math(EXPR served "${served} + 1")
    endif()
  endforeach()
  if(served LESS 2)
    list(APPEND problems "dish ${dish} served ${served} times")
  endif()
  string(APPEND dishes " ${dish}:${served}")
endforeach()

# Resident memory: the minute reports of the first and the last ten minutes.
string(REGEX MATCHALL "autoplay: [0-9]+ s, [0-9]+ moves, [0-9]+ mistakes, [0-9]+ beside, [0-9]+ back, resident [0-9]+ KiB"
       reports "${output}")
set(first 0)
set(last 0)
set(peak 0)
math(EXPR lastFrom "${SECONDS} - 600")
foreach(report ${reports})
  string(REGEX MATCH "autoplay: ([0-9]+) s, ([0-9]+) moves, ([0-9]+) mistakes, ([0-9]+) beside, ([0-9]+) back, resident ([0-9]+)" _ "${report}")
  set(t ${CMAKE_MATCH_1})
  set(moves ${CMAKE_MATCH_2})
  set(mistakes ${CMAKE_MATCH_3})
  set(beside ${CMAKE_MATCH_4})
  set(back ${CMAKE_MATCH_5})
  set(kib ${CMAKE_MATCH_6})
  if(kib GREATER peak)
    set(peak ${kib})
  endif()
  if(t LESS_EQUAL 600 AND kib GREATER first)
    set(first ${kib})
  endif()
  if(t GREATER lastFrom AND kib GREATER last)
    set(last ${kib})
  endif()
endforeach()
if(first EQUAL 0 OR last EQUAL 0)
  list(APPEND problems "no memory reports")
else()
  math(EXPR limit "${first} * 105 / 100")
  if(last GREATER limit)
    list(APPEND problems "resident memory grew from ${first} KiB (first ten minutes) to ${last} KiB (last ten)")
  endif()
endif()
file(GLOB shots ${WORK}/shots/*.png)
list(LENGTH shots shotCount)
message(STATUS "soak: ${SECONDS} s of game time, ${visits} meals (dish:count${dishes}), ${moves} moves, "
               "${mistakes} wrong ingredients, ${beside} beside, ${back} back presses; resident memory "
               "${first} KiB in the first ten minutes, ${last} KiB in the last ten, peak ${peak} KiB; "
               "${shotCount} screenshots in ${WORK}/shots")
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${text}")
endif()
