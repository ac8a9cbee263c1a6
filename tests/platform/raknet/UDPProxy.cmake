# The UDP proxy: the forwarder on loopback addresses and a manual clock; the client, coordinator
# and server plugins on peers over loopback; a fuzz target of their message handling.
bx_add_test(NAME test_platform_raknet_udp_forwarder
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/UDPForwarderTest.cpp
  LIBS platform_raknet
  LABELS net threads)

bx_add_test(NAME test_platform_raknet_udp_proxy
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/UDPProxyTest.cpp
  LIBS platform_raknet
  LABELS net threads)

bx_add_fuzz(NAME fuzz_raknet_udp_proxy
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzUDPProxy.cpp
  LIBS platform_raknet
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/udp_proxy)
