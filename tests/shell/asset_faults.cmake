# Broken assets as a child meets them: for one asset of each kind, deleted, cut short or replaced
# with garbage (a picture in both its forms) in a copy of the asset tree, the robot child plays a whole visit. It must end at
# the next customer with one clear log line naming the file. A broken layout of a screen without
# a timed exit leaves the child the home button: the robot, stuck there, taps it and is home.
#   cmake -DBINARY=... -DASSET_ROOT=... -DWORK=... -P asset_faults.cmake
set(cases
  "snd/select/select.wav|voice"
  "snd/right.mp3|effect"
  "snd/bg.mp3|music"
  "comm/musicOn.vexth|frame button"
  "picTinker/ani/tinker/tinker0.vexth|figure sheet"
  "picTinker/ani/tinker/tinker0.plist|frame list"
  "picTinker/home/title.vexth|scrambled picture"
  "tinkerkitchen/tinker _choose.json|layout without a timed exit")
set(problems "")
set(summary "")
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 asset)
  list(GET parts 1 kind)
  foreach(fault deleted cut garbage)
    string(MAKE_C_IDENTIFIER "${asset}-${fault}" name)
    set(dir ${WORK}/${name})
    file(REMOVE_RECURSE ${dir})
    file(MAKE_DIRECTORY ${dir})
    # A copy of the tree made of links, but for the broken file.
    execute_process(COMMAND cp -al ${ASSET_ROOT} ${dir}/assets RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "cannot copy ${ASSET_ROOT}")
    endif()
    # A picture is broken in both its forms (the 1x one is what a 960 x 540 frame loads).
    set(broken "${asset}")
    if(EXISTS "${ASSET_ROOT}/1x/${asset}")
      list(APPEND broken "1x/${asset}")
    endif()
    foreach(each ${broken})
      set(file "${dir}/assets/${each}")
      file(SIZE "${ASSET_ROOT}/${each}" size)
      file(REMOVE "${file}")
      if(fault STREQUAL cut)
        math(EXPR half "${size} / 2")
        execute_process(COMMAND head -c ${half} "${ASSET_ROOT}/${each}" OUTPUT_FILE "${file}")
      elseif(fault STREQUAL garbage)
        string(RANDOM LENGTH ${size} RANDOM_SEED 7 noise)
        file(WRITE "${file}" "${noise}")
      endif()
    endforeach()
    execute_process(
      COMMAND ${BINARY} --headless --autoplay-shots ${dir} --run-for 110 --clock-start 1797940800
              --assets ${dir}/assets --data-dir ${dir}/data --trace ${dir}/trace.txt
      WORKING_DIRECTORY ${dir}
      RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 240)
    file(WRITE ${dir}/log.txt "${output}")
    if(NOT status EQUAL 0)
      list(APPEND problems "${kind} ${asset} ${fault}: the game exited with ${status} (${dir}/log.txt)")
      continue()
    endif()
    file(STRINGS ${dir}/trace.txt scenes REGEX " scene ")
    list(JOIN scenes "\n" road)
    if(kind MATCHES "^layout")
      if(NOT road MATCHES "scene GameSelect[^\n]*\n[^\n]*scene HomeLayer")
        list(APPEND problems "${kind} ${asset} ${fault}: the child did not get home from it:\n${road}")
      endif()
    elseif(NOT road MATCHES "scene UICustomEat[^\n]*\n[^\n]*scene LevelLayer")
      list(APPEND problems "${kind} ${asset} ${fault}: the visit did not reach the next customer:\n${road}")
    endif()
    # The log lines that name the file (warnings and errors).
    string(REPLACE ";" "," lines "${output}")  # a list of lines: no ';' inside one
    string(REGEX MATCHALL "(^|\n)[WE] [^\n]*" warnings "${lines}")
    set(naming 0)
    set(others "")
    foreach(line ${warnings})
      string(STRIP "${line}" line)
      string(FIND "${line}" "${asset}" at)
      if(at GREATER -1)
        math(EXPR naming "${naming} + 1")
      else()
        list(APPEND others "${line}")
      endif()
    endforeach()
    # A broken layout is read again each time its screen is built.
    if(naming EQUAL 0 OR (naming GREATER 1 AND NOT kind MATCHES "^layout"))
      list(APPEND problems "${kind} ${asset} ${fault}: ${naming} log lines name the file")
    endif()
    if(others)
      list(JOIN others "\n  " text)
      list(APPEND problems "${kind} ${asset} ${fault}: other log lines:\n  ${text}")
    endif()
    string(APPEND summary "  ${kind} ${fault}: ${naming} line(s) naming it\n")
    file(REMOVE_RECURSE ${dir}/assets)
  endforeach()
endforeach()
message(STATUS "asset faults:\n${summary}")
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${text}")
endif()
