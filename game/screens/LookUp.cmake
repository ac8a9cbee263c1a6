# The windows the player looks things up in during a campaign, in a library of their own linked
# by the program.
add_library(game_screens_lookup STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/CTVShowPopupWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CWhyWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CStateDetailsWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CAssetInfoEntry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CAssetInfoWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CCandidateDetailsWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CandidateDetailsSetupRecord.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/RowPackPreload.cpp)
target_link_libraries(game_screens_lookup PUBLIC game_screens_main game_screens_front game_screens game_shell game_map_display game_map game_scene game_model engine_scene engine_ui engine_render
                      engine_foundation)
if(TARGET game_program)
  target_link_libraries(game_program PUBLIC game_screens_lookup)
endif()
if(TARGET ballotrix)
  target_link_libraries(ballotrix PRIVATE game_screens_lookup)
endif()
