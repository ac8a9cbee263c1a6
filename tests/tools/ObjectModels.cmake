# The map's ad and structure models rebuild byte for byte from their script.
add_test(NAME test_tools_object_models
  COMMAND ${BX_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/map-art/make_object_models.py --check)
_bx_test_environment(_bx_object_models_env test_tools_object_models)
set_tests_properties(test_tools_object_models PROPERTIES LABELS unit ENVIRONMENT "${_bx_object_models_env}" TIMEOUT 120)
