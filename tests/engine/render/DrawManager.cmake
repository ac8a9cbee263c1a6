# The draw manager's device creation, engine frame, root nodes, scenes, device recovery,
# renderer settings, screen-space effect and shut-down on an offscreen device.
bx_add_test(NAME test_draw_manager
  SOURCES DrawManagerFrameTest.cpp
  LIBS engine_render engine_scene LABELS unit gl)
