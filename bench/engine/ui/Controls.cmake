# Controls against a 60 fps frame: 10,000 sorted list items and a page of them drawn, a 50 KB
# formatted text, typing into a 200-character entry field (run with SDL_VIDEODRIVER=offscreen).
bx_add_bench(NAME bench_ui_controls SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ControlBench.cpp
  LIBS engine_ui engine_render engine_scene bx_test_support)
