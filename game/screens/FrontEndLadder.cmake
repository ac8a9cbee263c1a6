# The ladder campaign: the candidate set-up's ladder panel and the ladder campaign screen, part
# of the front end's library (it follows FrontEnd.cmake in name order).
target_sources(game_screens_front PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/LadderScreens.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CLadderSetupWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CRepLadderWnd.cpp)
