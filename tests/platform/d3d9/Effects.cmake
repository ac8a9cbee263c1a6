# The effect framework: parser, HLSL-to-GLSL compiler and cache (unit), drawing with effects (gl),
# and the parser's fuzz target.
bx_add_test(NAME test_effects SOURCES EffectParserTest.cpp EffectCompilerTest.cpp
            LIBS platform_d3d9 LABELS unit)
bx_add_test(NAME test_effects_gl SOURCES EffectDrawTest.cpp EffectReflectionTest.cpp
            LIBS platform_d3d9 LABELS gl SERIAL)
bx_add_fuzz(NAME fuzz_effects SOURCES EffectParserFuzz.cpp LIBS platform_d3d9
            CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/effects)
bx_add_test(NAME test_effects_threads SOURCES EffectThreadsTest.cpp LIBS platform_d3d9 LABELS unit threads)
# Effect files written the way third-party effects are (gl).
bx_add_test(NAME test_effects_compat SOURCES EffectCompatTest.cpp LIBS platform_d3d9 LABELS gl SERIAL)
