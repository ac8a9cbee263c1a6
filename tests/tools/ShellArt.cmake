# The shell's own pictures (the splash frame under every screen) rebuild from their script pixel
# for pixel.
add_test(NAME test_tools_shell_art
  COMMAND ${BX_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/shell-art/make_shell_art.py --check)
_bx_test_environment(_bx_shell_art_env test_tools_shell_art)
set_tests_properties(test_tools_shell_art PROPERTIES LABELS unit ENVIRONMENT "${_bx_shell_art_env}" TIMEOUT 120)
