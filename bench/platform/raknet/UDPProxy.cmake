# The UDP proxy: datagrams per second and round trips through the forwarder beside the same
# traffic sent directly (1 and 16 pairs); forwarding requests a coordinator answers per second.
bx_add_bench(NAME bench_raknet_udp_proxy SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/UDPProxyBench.cpp LIBS platform_raknet)
