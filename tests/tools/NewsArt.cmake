# The news list's shipped icons match what their script draws.
add_test(NAME test_tools_news_art
  COMMAND ${BX_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/layouts/news_art.py --check)
_bx_test_environment(_bx_news_art_env test_tools_news_art)
set_tests_properties(test_tools_news_art PROPERTIES LABELS unit ENVIRONMENT "${_bx_news_art_env}" TIMEOUT 120)
