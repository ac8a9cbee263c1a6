# The effects layer over effect files of our own, compiled by the platform layer and drawn offscreen.
bx_add_test(NAME test_render_effects
  SOURCES EffectObjectsTest.cpp ${CMAKE_SOURCE_DIR}/tests/platform/d3d9/DeviceFixture.cpp
  LIBS engine_render LABELS gl)
