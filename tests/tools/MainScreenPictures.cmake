# The main screen's loose pictures (smileys, trend arrows, button glows, both sides' ad pictures)
# rebuild from their script pixel for pixel.
add_test(NAME test_tools_main_screen_pictures
  COMMAND ${BX_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/layouts/main_screen_pictures.py --check)
_bx_test_environment(_bx_main_screen_pictures_env test_tools_main_screen_pictures)
set_tests_properties(test_tools_main_screen_pictures PROPERTIES LABELS unit ENVIRONMENT "${_bx_main_screen_pictures_env}" TIMEOUT 120)
