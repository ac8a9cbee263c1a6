# The effect-script engine: scripts and choices without a device, and effects run on an
# offscreen device through the real draw manager.
bx_add_test(NAME test_scene_dxsas SOURCES DXSASEngineTest.cpp DXSASScriptTest.cpp LIBS engine_render engine_scene LABELS unit gl)
# The node pool without a device (also under TSan).
bx_add_test(NAME test_scene_dxsas_pool SOURCES DXSASPoolTest.cpp LIBS engine_render engine_scene LABELS unit threads)
# Scripts, selectors and annotations of any bytes (seeds: the fixtures' scripts and parameters).
bx_add_fuzz(NAME fuzz_scene_dxsas_script SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DXSASScriptFuzz.cpp
  LIBS engine_render engine_scene CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/dxsas-fuzz)
# The engine set up and run by the render thread (also under TSan).
bx_add_test(NAME test_scene_dxsas_render_thread SOURCES DXSASRenderThreadTest.cpp LIBS engine_render engine_scene
  LABELS unit gl threads)
set_property(TEST test_scene_dxsas_render_thread APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
