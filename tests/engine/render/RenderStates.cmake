# The render-state manager and the world transform stack on an offscreen device.
bx_add_test(NAME test_render_states
  SOURCES RenderStateManagerTest.cpp
  LIBS engine_render engine_scene LABELS unit gl)
