# Takes the store page's screenshots with the game: the bot plays seeded puzzles off-screen in a
# scratch folder, saving a picture every 25 frames, and the chosen frames become
# OUT/tilequill-play.png and -solved.png (768 by 1024) and -wide.png (1280 by 720). Same seed,
# same pictures. Run as: cmake -DGAME=<tilequill> -DOUT=<dir> -P TakeScreenshots.cmake
if(NOT GAME OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DGAME=<tilequill program> -DOUT=<folder> -P TakeScreenshots.cmake")
endif()

# One run per window size: "frame:name" of each picture kept. A cross-shaped board in play,
# the solved popup settled, and the same game in a wide window.
set(_runs "768x1024" "1280x720")
set(_keep_768x1024 "2550:tilequill-play" "3025:tilequill-solved")
set(_keep_1280x720 "3600:tilequill-wide")

file(MAKE_DIRECTORY "${OUT}")
foreach(_window IN LISTS _runs)
  set(_scratch "${OUT}/.play-${_window}")
  file(REMOVE_RECURSE "${_scratch}")
  file(MAKE_DIRECTORY "${_scratch}")
  execute_process(
    COMMAND "${GAME}" --autoplay 4 --seed 11 --window ${_window} --screenshot-every 25
            --data-dir "${_scratch}/data"
    WORKING_DIRECTORY "${_scratch}"
    RESULT_VARIABLE _result
    OUTPUT_QUIET)
  # The bot's exit code says whether it solved every puzzle; only the pictures matter here.
  foreach(_keep IN LISTS _keep_${_window})
    string(REPLACE ":" ";" _keep "${_keep}")
    list(GET _keep 0 _frame)
    list(GET _keep 1 _name)
    string(LENGTH "${_frame}" _digits)
    math(EXPR _pad "7 - ${_digits}")
    string(REPEAT "0" ${_pad} _zeros)
    set(_picture "${_scratch}/tilequill_autoplay_${_zeros}${_frame}.png")
    if(NOT EXISTS "${_picture}")
      message(FATAL_ERROR "the game made no picture at frame ${_frame} (exit code ${_result}) in ${_scratch}")
    endif()
    file(COPY_FILE "${_picture}" "${OUT}/${_name}.png")
    message(STATUS "screenshot ${OUT}/${_name}.png (${_window}, frame ${_frame})")
  endforeach()
  file(REMOVE_RECURSE "${_scratch}")
endforeach()
