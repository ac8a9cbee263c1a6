# The font manager on an offscreen device with DejaVu and Liberation fonts from Debian.
bx_add_test(NAME test_render_fonts
  SOURCES FontManagerTest.cpp HierarchyStandIns.cpp
  LIBS engine_render engine_scene engine_ui LABELS unit gl threads)
set_property(TEST test_render_fonts APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# The TrueType family-name reader over any bytes (seeds: name tables of Debian font files).
bx_add_fuzz(NAME fuzz_render_font_name SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FontNameFuzz.cpp
  LIBS engine_render engine_scene engine_ui
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/font-corpus)
