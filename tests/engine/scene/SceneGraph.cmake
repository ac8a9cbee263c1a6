# The scene graph without a device: nodes, boxes, helpers, motion paths, cameras and scenes.
bx_add_test(NAME test_scene_graph SOURCES SceneNodeTest.cpp BoundsAndHelpersTest.cpp CameraTest.cpp SceneTest.cpp LIBS engine_scene LABELS unit)
