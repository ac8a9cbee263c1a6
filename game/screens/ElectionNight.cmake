# The interview window and the election results window, in a library of their own linked by the
# program.
add_library(game_screens_election STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/CElectionResultsWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CInterviewWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ElectionNightPresentation.cpp)
target_link_libraries(game_screens_election PUBLIC game_screens_main game_screens game_shell game_map_display game_map
                      game_scene game_model engine_scene engine_ui engine_render engine_foundation)
if(TARGET game_program)
  target_link_libraries(game_program PUBLIC game_screens_election)
endif()
if(TARGET ballotrix)
  target_link_libraries(ballotrix PRIVATE game_screens_election)
endif()
