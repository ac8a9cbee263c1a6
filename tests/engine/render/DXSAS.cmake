# The DXSAS object manager over stand-in effect-script objects, and the effect include parser
# (also compiling an effect through it on an offscreen device; under TSan for the lists' locks).
bx_add_test(NAME test_render_dxsas
  SOURCES DXSASTest.cpp
  LIBS engine_render engine_scene LABELS unit gl threads)
set_property(TEST test_render_dxsas APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# Include requests of any bytes never open a file outside the parser's folders.
bx_add_fuzz(NAME fuzz_render_include_parser SOURCES IncludeParserFuzz.cpp LIBS engine_render engine_scene
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/includes)
