# The scene graph's update and culling walks over 10,000 nodes, and world transforms at depth 8.
bx_add_bench(NAME bench_scene_graph SOURCES SceneGraphBench.cpp LIBS engine_scene engine_render)
