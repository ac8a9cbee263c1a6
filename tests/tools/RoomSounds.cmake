# The game room's chat sounds match what their script writes.
add_test(NAME test_tools_room_sounds
  COMMAND ${BX_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/layouts/room_sounds.py --check)
_bx_test_environment(_bx_room_sounds_env test_tools_room_sounds)
set_tests_properties(test_tools_room_sounds PROPERTIES LABELS unit ENVIRONMENT "${_bx_room_sounds_env}" TIMEOUT 120)
