# The front end's sounds: the committed strum, pluck and error effects rebuild byte for byte from
# their script, and the title music is there.
add_test(NAME test_tools_front_end_sounds
  COMMAND ${BX_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/layouts/front_end_sounds.py --check)
_bx_test_environment(_bx_front_end_sounds_env test_tools_front_end_sounds)
set_tests_properties(test_tools_front_end_sounds PROPERTIES LABELS unit ENVIRONMENT "${_bx_front_end_sounds_env}" TIMEOUT 120)
