# D3DX meshes, skin information, animation, frame hierarchies and tangent frames on the CPU
# (unit), and meshes drawn through a device (gl).
bx_add_test(NAME test_d3dx_mesh
  SOURCES D3DXMeshTest.cpp D3DXSkinTest.cpp D3DXAnimTest.cpp D3DXFrameTest.cpp D3DXTangentTest.cpp D3DXMeshTextTest.cpp
  LIBS platform_d3d9
  LABELS unit)
bx_add_test(NAME test_d3dx_mesh_draw SOURCES DeviceFixture.cpp D3DXMeshDrawTest.cpp LIBS platform_d3d9 LABELS unit gl)
