# The resource manager and the graphics wrappers on an offscreen device, with stand-ins for the
# scene's hierarchy wrapper and animation manager.
bx_add_test(NAME test_render_resources
  SOURCES ResourceManagerTest.cpp HierarchyStandIns.cpp
  LIBS engine_render engine_scene engine_ui LABELS unit gl threads)
# llvmpipe's own worker threads would only add noise under ThreadSanitizer.
set_property(TEST test_render_resources APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# The resource and utility tasks (a stand-in for the toolkit window's pack notice inside).
bx_add_test(NAME test_render_resource_tasks
  SOURCES ResourceTasksTest.cpp HierarchyStandIns.cpp
  LIBS engine_render engine_scene engine_ui LABELS unit gl)
# Texture loading with the alpha map over any image bytes (seeds: small DDS files of several
# formats and a PNG, written by a script, in fixtures/texture-corpus).
bx_add_fuzz(NAME fuzz_render_texture_load SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TextureLoadFuzz.cpp
  LIBS engine_render engine_scene engine_ui
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/texture-corpus)
