# The animation controller and animation sets through the engine objects (no device needed).
bx_add_test(NAME test_render_animation SOURCES AnimationObjectsTest.cpp LIBS engine_render LABELS unit)
