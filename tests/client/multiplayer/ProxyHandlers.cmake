# The UDP proxy result handlers and the proxy registry.
bx_add_test(NAME test_client_proxy_handlers
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ProxyHandlersTest.cpp
  LIBS bx_client_wired client_multiplayer
  LABELS net threads)
