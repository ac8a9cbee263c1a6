# A frame of 5,000 draw-tree nodes: building with and without culling, and the whole frame drawn.
bx_add_bench(NAME bench_render_draw_tree
  SOURCES DrawTreeBench.cpp
  LIBS engine_render engine_scene)
