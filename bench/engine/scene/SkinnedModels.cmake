# The frame cost of 1 to 256 skinned figures sharing one model: animation and drawing apart.
bx_add_bench(NAME bench_scene_skinned_models SOURCES SkinnedModelBench.cpp
  LIBS engine_render engine_scene engine_ui bx_test_support)
