# The action dialogs the main screen opens (ads first), with their shared issue rules and 3-D
# state preview, in a library of their own linked by the program.
add_library(game_screens_actions STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/ActionIssueRules.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CActionPreview.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CBuildHeadquartersWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CCampaignWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CCreateAdWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CFundRaisingWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CHeadquartersWnd.cpp)
target_link_libraries(game_screens_actions PUBLIC game_screens_lookup game_screens_main game_screens game_shell game_map_display
                      game_map game_candidate game_scene game_model engine_scene engine_ui engine_render engine_foundation)
if(TARGET game_program)
  target_link_libraries(game_program PUBLIC game_screens_actions)
endif()
if(TARGET ballotrix)
  target_link_libraries(ballotrix PRIVATE game_screens_actions)
endif()
