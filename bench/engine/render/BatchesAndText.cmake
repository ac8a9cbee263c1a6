# 10,000 lines and 10,000 quads a frame through the batches, and wrapping a page of text with
# the width table against measuring each line through D3DX (run with SDL_VIDEODRIVER=offscreen).
bx_add_bench(NAME bench_render_batches_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/BatchesAndTextBench.cpp
  LIBS engine_render engine_scene engine_ui bx_test_support)
