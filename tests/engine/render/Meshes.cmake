# Meshes and skin information through the engine objects, with the two-bone arm.
bx_add_test(NAME test_render_meshes
  SOURCES MeshObjectsTest.cpp ${CMAKE_SOURCE_DIR}/tests/platform/d3d9/DeviceFixture.cpp
  LIBS engine_render LABELS unit gl)
