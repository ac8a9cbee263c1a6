# Every string-table key the game reads is shipped, in the form its caller uses it.
bx_add_test(NAME test_string_keys SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StringKeysTest.cpp
  LIBS engine_foundation LABELS unit)
