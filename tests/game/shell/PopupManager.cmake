# The game's popup manager over stand-in popup windows: the hold before the initial screens and
# while the movie or the loading screen shows, the message box over the current popup, the
# kinds that open over another, and the interview's TV-show payload.
bx_add_test(NAME test_game_popup_manager
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PopupManagerTest.cpp
  LIBS game_shell engine_ui
  LABELS unit)
