# The online-services bridge: launch data, the game-specific data document and lobby rows, the
# remembered login. The game program links it in place of the absent online play.
add_library(game_online STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/CTidewellLaunchData.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/GameSpecificData.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/RememberedLogin.cpp)
target_link_libraries(game_online PUBLIC game_model engine_multiplayer engine_foundation platform_crypt platform_win32)
target_link_libraries(ballotrix PRIVATE game_online)
