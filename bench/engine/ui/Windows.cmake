# Routing a mouse move over trees of 100, 1,000 and 10,000 windows; the draw tree of 200 windows
# with pictures and text at 1280x720 beside the same quads and texts drawn straight (run with
# SDL_VIDEODRIVER=offscreen).
bx_add_bench(NAME bench_ui_windows SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WindowBench.cpp
  LIBS engine_ui engine_render engine_scene bx_test_support)
