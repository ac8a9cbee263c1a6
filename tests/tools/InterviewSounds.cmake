# The TV interview's audience and studio sounds rebuild byte for byte from their script.
add_test(NAME test_tools_interview_sounds
  COMMAND ${BX_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/layouts/interview_sounds.py --check)
_bx_test_environment(_bx_interview_sounds_env test_tools_interview_sounds)
set_tests_properties(test_tools_interview_sounds PROPERTIES LABELS unit ENVIRONMENT "${_bx_interview_sounds_env}" TIMEOUT 120)
