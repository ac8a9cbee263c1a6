# The main in-game screen and its issue rows: a library of their own, linked by the program
# (tests of the shell, the map and the campaign stand in for the screen instead).
add_library(game_screens_main STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/CMainWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/IssueRowTexts.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CIssueListEntry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CStateIssueListEntry.cpp)
target_link_libraries(game_screens_main PUBLIC game_screens game_shell game_map_display game_map game_model engine_ui engine_render
                      engine_scene engine_foundation engine_multiplayer)
if(TARGET game_program)
  target_link_libraries(game_program PUBLIC game_screens_main)
endif()
if(TARGET ballotrix)
  target_link_libraries(ballotrix PRIVATE -Wl,--start-group game_screens_main game_map_display game_program
                        game_shell game_model -Wl,--end-group)
endif()
