# The activists' portraits, endorsement badges, blank swatch and hire stingers rebuild from their
# script (pictures pixel for pixel, sounds byte for byte).
add_test(NAME test_tools_activist_art
  COMMAND ${BX_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/layouts/activist_art.py --check)
_bx_test_environment(_bx_activist_art_env test_tools_activist_art)
set_tests_properties(test_tools_activist_art PROPERTIES LABELS unit ENVIRONMENT "${_bx_activist_art_env}" TIMEOUT 120)
