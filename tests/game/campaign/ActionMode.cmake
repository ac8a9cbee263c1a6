# The campaign world's action modes and the program's table of action windows, with stand-ins for
# the action windows.
bx_add_test(NAME test_action_modes
  SOURCES ActionModeTest.cpp ActionModeStandIns.cpp ActionModeWindowStandIns.cpp GameStandIns.cpp
          WorldStandIns.cpp ${CMAKE_SOURCE_DIR}/game/screens/ActionWindows.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_model game_shell
  LABELS unit)
