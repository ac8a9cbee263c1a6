# The handshake's edges: crossing requests, the connection throttle and its log lines.
bx_add_test(NAME test_platform_raknet_handshake
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RakPeerHandshakeTest.cpp
  LIBS platform_raknet
  LABELS net threads)
