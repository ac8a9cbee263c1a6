# The Direct3D 9 device layer, drawn headless through Mesa's llvmpipe and read back.
bx_add_test(NAME test_d3d9_device
  SOURCES DeviceFixture.cpp DeviceDrawTest.cpp DeviceResourceTest.cpp DeviceLifecycleTest.cpp
  LIBS platform_d3d9
  LABELS unit gl)
