# The peer proxy: registrations, the routing header both ways and relaying over loopback; a fuzz
# target for its reader of received datagrams.
bx_add_test(NAME test_client_peer_proxy
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PeerProxyTest.cpp
  LIBS bx_client_wired client_multiplayer
  LABELS net)

bx_add_fuzz(NAME fuzz_client_peer_proxy
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzPeerProxy.cpp
  LIBS bx_client_wired client_multiplayer
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/peer_proxy)
