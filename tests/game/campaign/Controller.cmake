# The game controller's network connection, keyboard commands and campaign schedules, with
# stand-ins for the screens, the lobby and the scheduled processes (ControllerStandIns.cpp).
bx_add_test(NAME test_game_controller
  SOURCES ControllerTest.cpp ControllerStandIns.cpp GameStandIns.cpp WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp ActionModeWindowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_model game_shell
  LABELS unit)
