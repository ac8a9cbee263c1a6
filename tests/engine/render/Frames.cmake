# Frame trees, mesh containers and the hierarchy allocator, with stand-ins for the renderer and
# the scene services; the two-bone arm animated through the objects (no device needed).
bx_add_test(NAME test_render_frames
  SOURCES FrameHierarchyTest.cpp SceneStandIns.cpp
  LIBS engine_render LABELS unit)
