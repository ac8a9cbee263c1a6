# The library's socket layer under the peer: binding, the routing header on every datagram, the
# throttle switched on; a fuzz target for its receive path.
bx_add_test(NAME test_client_library_socket_layer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LibrarySocketLayerTest.cpp
  LIBS bx_client_wired client_multiplayer
  LABELS net threads)

bx_add_fuzz(NAME fuzz_client_socket_layer_receive
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzSocketLayerReceive.cpp
  LIBS bx_client_wired client_multiplayer
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/peer_proxy)
