# The Direct3D 9 renderer on an offscreen device: settings and driver, the renderer's device
# operations, resource creation, meshes and animation (model files through the scene's reader).
bx_add_test(NAME test_render_renderer
  SOURCES RendererSettingsTest.cpp RendererDeviceTest.cpp RendererResourcesTest.cpp RendererMeshesTest.cpp
  LIBS engine_render engine_scene LABELS unit gl)
