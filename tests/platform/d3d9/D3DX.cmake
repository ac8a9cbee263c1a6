# D3DX: math, matrix stack, buffers and error texts, image codecs and fonts without a device
# (unit), and what needs a device: textures, surfaces, sprites and drawn text (gl).
bx_add_test(NAME test_d3dx_math SOURCES D3DXMathTest.cpp D3DXBufferTest.cpp LIBS platform_d3d9 LABELS unit)
bx_add_test(NAME test_d3dx_image SOURCES D3DXImageTest.cpp LIBS platform_d3d9 LABELS unit)
bx_add_test(NAME test_d3dx_font_face SOURCES D3DXFontFaceTest.cpp LIBS platform_d3d9 LABELS unit)
bx_add_fuzz(NAME fuzz_d3dx_image SOURCES D3DXImageFuzz.cpp LIBS platform_d3d9
            CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/images)
bx_add_test(NAME test_d3dx_device SOURCES DeviceFixture.cpp D3DXDeviceTest.cpp LIBS platform_d3d9 LABELS gl)
