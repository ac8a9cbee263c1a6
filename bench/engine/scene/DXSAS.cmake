# A frame of an offscreen scene drawn directly, inverted and through three chained effects, and
# the engine's script run alone (run with SDL_VIDEODRIVER=offscreen).
bx_add_bench(NAME bench_scene_dxsas SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DXSASBench.cpp
  LIBS engine_render engine_scene bx_test_support)
