# Social posting: the game's HTTP clients, the social-network client and its windows.
pkg_check_modules(BX_SOCIAL_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
add_library(game_online_social STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/FetchUrlText.cpp ${CMAKE_CURRENT_SOURCE_DIR}/InternetPoster.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/HTTPPoster.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SocialReplies.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FacebookClient.cpp)
# The posting and notice windows, their processes and the save task.
add_library(game_online_social_windows STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/PostToFacebookWnd.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FacebookPopupWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FacebookShellOperations.cpp ${CMAKE_CURRENT_SOURCE_DIR}/UpdatePostToFacebookProcess.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/UpdateFacebookPopupProcess.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SaveTextureToFileForFacebookTask.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FacebookSnapshotPopupProcess.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FacebookSnapshotTextures.cpp)
target_link_libraries(game_online_social_windows PUBLIC game_online_social engine_ui engine_render)
# The game's one client reads the preferences of the game program.
add_library(game_online_social_instance STATIC ${CMAKE_CURRENT_SOURCE_DIR}/FacebookClientInstance.cpp)
target_link_libraries(game_online_social_instance PUBLIC game_online_social)
target_link_libraries(game_online_social PUBLIC game_shell engine_foundation platform_http
                      PRIVATE PkgConfig::BX_SOCIAL_JSONCPP)
# The reply readers alone, for the fuzz target.
add_library(game_online_social_replies STATIC ${CMAKE_CURRENT_SOURCE_DIR}/SocialReplies.cpp)
target_link_libraries(game_online_social_replies PRIVATE PkgConfig::BX_SOCIAL_JSONCPP)
if(TARGET ballotrix)
  target_link_libraries(ballotrix PRIVATE game_online_social_instance game_online_social)
endif()
# The program's shell makes the social windows and ticks the client (CBXShellSocial.cpp).
if(TARGET ballotrix)
  target_link_libraries(ballotrix PRIVATE game_online_social_windows)
endif()
