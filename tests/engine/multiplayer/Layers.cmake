# The engine includes nothing of the client library or the game above it, and its libraries
# include only downward (a scan of engine/).
add_test(NAME test_engine_layer_includes
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/layers/CheckEngineIncludes.cmake)
set_tests_properties(test_engine_layer_includes PROPERTIES LABELS unit TIMEOUT 60)
