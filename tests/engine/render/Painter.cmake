# The texture painter and the tile declaration on an offscreen device.
bx_add_test(NAME test_render_painter
  SOURCES TexturePainterTest.cpp HierarchyStandIns.cpp
  LIBS engine_render engine_scene engine_ui LABELS unit gl)
