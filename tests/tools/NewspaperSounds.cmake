# The newspaper's shipped sounds match what their script writes.
add_test(NAME test_tools_newspaper_sounds
  COMMAND ${BX_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/layouts/newspaper_sounds.py --check)
_bx_test_environment(_bx_newspaper_sounds_env test_tools_newspaper_sounds)
set_tests_properties(test_tools_newspaper_sounds PROPERTIES LABELS unit ENVIRONMENT "${_bx_newspaper_sounds_env}" TIMEOUT 120)
