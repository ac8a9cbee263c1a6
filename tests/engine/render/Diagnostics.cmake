# System diagnostics: the collector over the diagnostic provider and over hand-made containers,
# the DirectX version (service and file versions), and the pixel-format utilities.
bx_add_test(NAME test_render_diagnostics
  SOURCES SystemInfoTest.cpp ${CMAKE_SOURCE_DIR}/tests/platform/d3d9/DeviceFixture.cpp
  LIBS engine_render LABELS unit gl)
