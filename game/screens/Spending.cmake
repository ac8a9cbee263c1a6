# The dialogs in which the player spends political capital and PR clout, and the newspaper's front
# pages, in a library of their own linked by the program.
add_library(game_screens_spending STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/CPoliticalCapitalWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/InterestGroupWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CNewspaperWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CNewsArchive.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CNewsItemEntry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CNewsWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/EndGameHighScore.cpp)
target_link_libraries(game_screens_spending PUBLIC game_screens_main game_screens game_shell game_map_display game_map
                      game_model game_candidate game_scene engine_scene engine_ui engine_foundation)
if(TARGET game_program)
  target_link_libraries(game_program PUBLIC game_screens_spending)
endif()
if(TARGET ballotrix)
  target_link_libraries(ballotrix PRIVATE game_screens_spending)
endif()
