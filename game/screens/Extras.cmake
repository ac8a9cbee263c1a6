# The high scores, credits, tutorial browser and help pad, in a library of their own beside the
# other front-end screens.
add_library(game_screens_extras STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/CHighScoreListEntry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CHighScoresWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CCreditsWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTutorialEntry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TutorialList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTutorialEntryWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTutorialEntryWndRegular.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTutorialEntryWndHeader.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTutorialWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CHelpPadWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ExtrasScreens.cpp)
target_link_libraries(game_screens_extras PUBLIC game_screens_front game_screens game_shell game_model game_candidate engine_ui
                      engine_render engine_foundation platform_win32)
if(TARGET game_program)
  target_link_libraries(game_program PUBLIC game_screens_extras)
endif()
if(TARGET ballotrix)
  target_link_libraries(ballotrix PRIVATE game_screens_extras)
endif()
