# One frame of the sample screen at 1280x720: the draw tree built on the main thread, drawn on
# the render thread (run with SDL_VIDEODRIVER=offscreen).
bx_add_bench(NAME bench_ui_sample_screen SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SampleScreenBench.cpp
  LIBS engine_ui engine_render engine_scene bx_test_support)
