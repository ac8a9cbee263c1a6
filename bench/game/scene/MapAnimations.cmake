# 100 strip animations per frame on the offscreen device.
bx_add_bench(NAME bench_game_scene_map_animations SOURCES MapAnimationBench.cpp
  LIBS game_scene engine_scene engine_render bx_test_support)
