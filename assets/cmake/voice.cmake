# One voice line: cmake -DTEXT=<file> -DOUT=<asset> -DWORK=<scratch> -DESPEAK= -DSOX= -DLAME= -P voice.cmake
# TEXT holds the spoken words; a first word in brackets picks the speaker: [tinker] (the default,
# the restaurant's cook) or [guest] (the animal customers, a higher, younger voice).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/sound_common.cmake)
tk_fresh_dir(${WORK})
file(READ ${TEXT} words)
string(STRIP "${words}" words)
set(speaker tinker)
if(words MATCHES "^\\[([a-z]+)\\] *(.*)$")
  set(speaker ${CMAKE_MATCH_1})
  set(words "${CMAKE_MATCH_2}")
endif()
# Warm and slow: a bright female variant, slower than espeak's default 175 words a minute, pitch up.
if(speaker STREQUAL "tinker")
  set(voice -v en-us+f3 -s 130 -p 62 -g 3)
elseif(speaker STREQUAL "guest")
  set(voice -v en-us+f4 -s 135 -p 80 -g 3)
else()
  message(FATAL_ERROR "${TEXT}: unknown speaker [${speaker}]")
endif()
file(WRITE ${WORK}/words.txt "${words}\n")
tk_run(${ESPEAK} ${voice} -w ${WORK}/raw.wav -f ${WORK}/words.txt)
# Soften espeak's buzzy top and give the voice a little body.
tk_run(${SOX} -R ${WORK}/raw.wav -e floating-point -b 32 ${WORK}/shaped.wav
       highpass 90 lowpass 7000 bass +2 120 treble -3 4000)
tk_finish(${WORK}/shaped.wav ${OUT} LEVEL -18 RATE 22050 WORK ${WORK})
