# The whole input path from SDL events to the toolkit's windows, through the real root window
# (no root-window stand-in here).
bx_add_test(NAME test_shell_window_path
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ShellWindowPathTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ShellStandIns.cpp
  LIBS -Wl,--start-group game_map_display game_program game_shell game_model game_candidate -Wl,--end-group
  LABELS unit gl)
