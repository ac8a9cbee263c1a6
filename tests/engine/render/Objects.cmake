# The graphics object layer (buffers, layouts, data buffers, textures, surfaces) on an offscreen device.
bx_add_test(NAME test_render_objects
  SOURCES GraphicsObjectsTest.cpp ${CMAKE_SOURCE_DIR}/tests/platform/d3d9/DeviceFixture.cpp
  LIBS engine_render LABELS unit gl)
