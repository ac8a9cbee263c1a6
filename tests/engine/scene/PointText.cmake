# Coordinate pairs read from data-file text, and their fuzz target.
bx_add_test(NAME test_scene_point_text SOURCES ParsePointTextTest.cpp LIBS engine_scene LABELS unit)
bx_add_fuzz(NAME fuzz_point_text SOURCES ParsePointTextFuzz.cpp LIBS engine_scene
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/point_text)
