# The HTTPS test service: raw libcurl exchanges against a running service, and its own
# Python self-test.
pkg_check_modules(BX_TEST_CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(BX_TEST_PUGIXML REQUIRED IMPORTED_TARGET pugixml)
bx_add_test(NAME test_tools_web_service
  SOURCES web-service/WebServiceTest.cpp
  LIBS bx_test_web_service PkgConfig::BX_TEST_CRYPTOPP PkgConfig::BX_TEST_PUGIXML
  LABELS server)
add_test(NAME test_tools_web_service_selftest
  COMMAND ${BX_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/web-service/selftest.py)
set_tests_properties(test_tools_web_service_selftest PROPERTIES LABELS server TIMEOUT 300)
