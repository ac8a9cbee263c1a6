# A frame of a view window showing 1,000 wire boxes beside the same scene drawn straight through
# the draw manager (run with SDL_VIDEODRIVER=offscreen).
bx_add_bench(NAME bench_ui_view_windows SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ViewWindowBench.cpp
  LIBS engine_ui engine_render engine_scene bx_test_support)
