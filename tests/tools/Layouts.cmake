# The layout pipeline's check: every committed pack and plain layout rebuilds from its sources
# (texts byte for byte, pictures pixel for pixel). Debian's own interpreter sees python3-cairo.
add_test(NAME test_tools_layouts
  COMMAND ${BX_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/layouts/build_layouts.py check)
_bx_test_environment(_bx_layouts_env test_tools_layouts)
set_tests_properties(test_tools_layouts PROPERTIES LABELS unit ENVIRONMENT "${_bx_layouts_env}" TIMEOUT 300)
