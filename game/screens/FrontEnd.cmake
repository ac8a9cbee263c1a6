# The front end's own screens (title menu, world setup, loading screen, message box): they reach
# the shell's popup manager and string tables, so they stand in a library of their own beside
# the printing code.
add_library(game_screens_front STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/CMessageBox.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CLoadingWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CWorldSetupWnd.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SetupSceneLink.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CMainMenu.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndScreens.cpp)
target_link_libraries(game_screens_front PUBLIC game_shell game_model game_candidate engine_ui engine_render engine_foundation platform_win32)
# The program makes the front-end windows at start-up (FrontEndScreens.cpp).
if(TARGET game_program)
  target_link_libraries(game_program PUBLIC game_screens_front)
endif()
if(TARGET ballotrix)
  target_link_libraries(ballotrix PRIVATE game_screens_front)
endif()
