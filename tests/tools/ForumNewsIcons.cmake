# The forums' interview pictures of the news window rebuild from their script pixel for pixel.
add_test(NAME test_tools_forum_news_icons
  COMMAND ${BX_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/layouts/forum_news_icons.py --check)
_bx_test_environment(_bx_forum_news_icons_env test_tools_forum_news_icons)
set_tests_properties(test_tools_forum_news_icons PROPERTIES LABELS unit ENVIRONMENT "${_bx_forum_news_icons_env}" TIMEOUT 120)
