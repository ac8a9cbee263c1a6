# The line, quad and strip batches on an offscreen device; point-in-polygon and depth order.
bx_add_test(NAME test_render_batches
  SOURCES BatchEngineTest.cpp HierarchyStandIns.cpp
  LIBS engine_render engine_scene engine_ui LABELS unit gl)
