# 2,000 copies of one model per frame: hardware instancing, shader instancing, one draw per copy.
bx_add_bench(NAME bench_scene_model_batches SOURCES ModelBatchBench.cpp
  LIBS engine_render engine_scene engine_ui bx_test_support)
