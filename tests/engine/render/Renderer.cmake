# The Direct3D 9 renderer on an offscreen device: settings and driver, the renderer's device
# operations, resource creation, meshes and animation (with stand-ins for the model reader and
# the scene services the hierarchy allocator uses).
bx_add_test(NAME test_render_renderer
  SOURCES RendererSettingsTest.cpp RendererDeviceTest.cpp RendererResourcesTest.cpp RendererMeshesTest.cpp XFileStandIn.cpp SceneStandIns.cpp
  LIBS engine_render LABELS unit gl)
