# The TCP interface over loopback: connect bounds, data both ways, lost connections, queued
# sends from several threads (run under ThreadSanitizer too).
bx_add_test(NAME test_platform_raknet_tcp_interface
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TCPInterfaceTest.cpp
  LIBS platform_raknet
  LABELS net threads)
