# The lobby window and its game rows. The program makes it at start (its maker answers for the
# lobby's screen); the bridge's and the shell's parts reach it through LobbyServices, which the
# program fills, so the window links no online library itself.
add_library(game_online_lobby STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/CLobbyWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CJoinGameEntryWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/LobbyScreen.cpp)
target_link_libraries(game_online_lobby PUBLIC game_screens_front game_shell game_model engine_multiplayer engine_ui
                      engine_render engine_foundation)
if(TARGET game_program)
  target_link_libraries(game_program PUBLIC game_online_lobby)
endif()
