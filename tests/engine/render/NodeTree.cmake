# The draw-manager node tree: pool, release, building with culling and drawing (also under TSan).
bx_add_test(NAME test_render_node_tree
  SOURCES DrawNodeTreeTest.cpp
  LIBS engine_render engine_scene LABELS unit gl threads)
set_property(TEST test_render_node_tree APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
