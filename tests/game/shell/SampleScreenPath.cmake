# The sample screen on the whole input path: SDL events, the Windows layer, the shell's handler,
# the router and a general window built from the sample pack.
bx_add_test(NAME test_shell_sample_screen_path
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SampleScreenPathTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ShellStandIns.cpp
  LIBS -Wl,--start-group game_map_display game_program game_shell game_model game_candidate -Wl,--end-group
  LABELS unit gl)
