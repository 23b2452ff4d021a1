# One voice line: cmake -DTEXT=<file> -DOUT=<asset> -DWORK=<scratch> -DTEXT2WAVE= -DFLITE= -DSOX= -DLAME= -P voice.cmake
# TEXT holds the spoken words; a first word in brackets picks the speaker: [tinker] (the default,
# the restaurant's cook) or [guest] (the animal customers).
# Two natural voices, not one voice shifted: a pitch shift of even a semitone costs a listener
# (and a speech recogniser) most of the words. The tinker is festival's HTS voice, the customers
# flite's "rms"; both say the same text with the same bytes every time.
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
file(WRITE ${WORK}/words.txt "${words}\n")
if(speaker STREQUAL "tinker")
  # At the voice's own pace: slowed by hts_engine's speed rate (0.85), a speech recogniser got
  # 16 % of the words wrong instead of 2 %.
  tk_run(${TEXT2WAVE} -eval "(voice_cmu_us_slt_arctic_hts)" ${WORK}/words.txt -o ${WORK}/raw.wav)
elseif(speaker STREQUAL "guest")
  tk_run(${FLITE} -voice rms -f ${WORK}/words.txt -o ${WORK}/raw.wav)
else()
  message(FATAL_ERROR "${TEXT}: unknown speaker [${speaker}]")
endif()
# A little body under the voice, and nothing below the speech band.
tk_run(${SOX} -R ${WORK}/raw.wav -e floating-point -b 32 ${WORK}/shaped.wav highpass 90 bass +2 150)
# The silence at the ends is trimmed below -60 dB: a breathy first sound (the "h" of "hello") is
# quieter than the -48 dB that effects are trimmed at, and would be lost.
tk_finish(${WORK}/shaped.wav ${OUT} LEVEL -18 RATE 22050 WORK ${WORK} TRIM -60)
