# One port for the library: reliable ordered messages per second and round trips of 64 and 1,200
# bytes over raw UDP, the peer on plain sockets, the peer on the library's socket layer, and the
# game's peers through two socket forks.
bx_add_bench(NAME bench_client_socket_layer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SocketLayerBench.cpp LIBS bx_client_wired client_multiplayer)
