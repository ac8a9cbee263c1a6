# The login dialog: the online sign-in, the local-network player name and the game passwords.
add_library(game_online_login STATIC ${CMAKE_CURRENT_SOURCE_DIR}/CLoginWnd.cpp)
target_link_libraries(game_online_login PUBLIC game_shell_base engine_ui engine_foundation)
# The program makes the dialog and fills its services (CBXShellOnline.cpp).
if(TARGET game_program)
  target_link_libraries(game_program PUBLIC game_online_login)
endif()
