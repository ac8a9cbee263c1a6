# The HTTPS test service: raw libcurl exchanges against a running service, and its own
# Python self-test.
bx_add_test(NAME test_tools_web_service
  SOURCES web-service/WebServiceTest.cpp
  LIBS bx_test_web_service
  LABELS server)
add_test(NAME test_tools_web_service_selftest
  COMMAND ${BX_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/web-service/selftest.py)
set_tests_properties(test_tools_web_service_selftest PROPERTIES LABELS server TIMEOUT 300)
