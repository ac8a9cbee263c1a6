# The screens that close a campaign (the end-of-game summary and the exit poll with its rows), in a
# library of their own linked by the program.
add_library(game_screens_endofcampaign STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/CampaignOutcome.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CEndGameSummaryWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CExitPollEntryWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CExitPollWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/EndOfCampaignScreens.cpp)
target_link_libraries(game_screens_endofcampaign PUBLIC game_screens_extras game_screens_lookup game_screens_main
                      game_screens game_shell game_map_display game_map game_candidate game_scene game_model engine_scene
                      engine_ui engine_render engine_foundation)
if(TARGET game_program)
  target_link_libraries(game_program PUBLIC game_screens_endofcampaign)
endif()
if(TARGET ballotrix)
  target_link_libraries(ballotrix PRIVATE game_screens_endofcampaign)
endif()
