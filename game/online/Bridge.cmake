# The online-services bridge over libnorvask.so: the bridge object and its reactor thread, the
# launch data, the game-specific data document and lobby rows, the remembered login, the
# achievement service.
add_library(game_online STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/CTidewellLaunchData.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/GameSpecificData.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/RememberedLogin.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BridgeMessages.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTidewellReactor.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CBXTidewellReactor.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ReactorThread.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BridgeConnectionCallbacks.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CrashReportUpload.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/OnlineAchievementService.cpp)
target_link_libraries(game_online PUBLIC norvask game_shell game_model engine_multiplayer engine_foundation platform_crypt platform_win32)
target_link_libraries(ballotrix PRIVATE game_online)
