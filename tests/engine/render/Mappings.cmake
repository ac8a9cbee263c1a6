# The value mappings between engine and Direct3D 9 values (no device needed).
bx_add_test(NAME test_render_mappings SOURCES D3D9RendererUtilityTest.cpp LIBS engine_render LABELS unit)
