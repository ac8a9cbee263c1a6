# The scene graph without a device: nodes, boxes, helpers, motion paths, cameras and scenes.
bx_add_test(NAME test_scene_graph SOURCES SceneNodeTest.cpp BoundsAndHelpersTest.cpp CameraTest.cpp SceneTest.cpp LIBS engine_scene LABELS unit)
# Scenes drawn on an offscreen device by the real draw manager, unthreaded.
bx_add_test(NAME test_scene_draw SOURCES SceneDrawTest.cpp LIBS engine_render engine_scene LABELS unit gl)
# Scenes drawn by the render thread while the main thread moves the camera (also under TSan).
bx_add_test(NAME test_scene_render_thread SOURCES SceneRenderThreadTest.cpp LIBS engine_render engine_scene
  LABELS unit gl threads)
set_property(TEST test_scene_render_thread APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# Node bounds and transforms changed by one thread while another reads them (also under TSan).
bx_add_test(NAME test_scene_node_threads SOURCES SceneNodeThreadTest.cpp LIBS engine_scene LABELS unit threads)
