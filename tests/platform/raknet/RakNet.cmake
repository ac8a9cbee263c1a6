# The reliable-UDP peer: value types and bit streams, sockets, offline messages, plugins, the
# clock, and two copies of the library in one process.
bx_add_test(NAME test_platform_raknet_types
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RakNetTypesTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/BitStreamTest.cpp
  LIBS platform_raknet
  LABELS unit)

bx_add_fuzz(NAME fuzz_raknet_bitstream
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzBitStream.cpp
  LIBS platform_raknet
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/bitstream)

bx_add_test(NAME test_platform_raknet_peer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RakPeerTest.cpp
  LIBS platform_raknet
  LABELS net threads)

bx_add_test(NAME test_platform_raknet_plugins
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RakPeerPluginTest.cpp
  LIBS platform_raknet
  LABELS net threads)

bx_add_test(NAME test_platform_raknet_threads
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RakPeerThreadTest.cpp
  LIBS platform_raknet
  LABELS net threads)

bx_add_fuzz(NAME fuzz_raknet_datagram
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzIncomingDatagram.cpp
  LIBS platform_raknet
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/datagram)

# A module with its own hidden copy of the library, loaded by the two-copies test.
add_library(raknet_test_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/RakNetModule.cpp)
target_link_libraries(raknet_test_module PRIVATE platform_raknet)
set_target_properties(raknet_test_module PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_options(raknet_test_module PRIVATE -Wl,--exclude-libs,ALL)

bx_add_test(NAME test_platform_raknet_two_copies
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TwoCopiesTest.cpp
  LIBS platform_raknet ${CMAKE_DL_LIBS}
  LABELS net threads)
target_compile_definitions(test_platform_raknet_two_copies PRIVATE BX_RAKNET_MODULE="$<TARGET_FILE:raknet_test_module>")
add_dependencies(test_platform_raknet_two_copies raknet_test_module)

# Connections: the reliability layer alone, then peers connected over loopback.
bx_add_test(NAME test_platform_raknet_reliability
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ReliabilityLayerTest.cpp
  LIBS platform_raknet
  LABELS unit)

bx_add_test(NAME test_platform_raknet_connections
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RakPeerConnectionTest.cpp
  LIBS platform_raknet
  LABELS net threads)

bx_add_test(NAME test_platform_raknet_loss
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RakPeerLossTest.cpp
  LIBS platform_raknet
  LABELS net threads)

bx_add_test(NAME test_platform_raknet_two_processes
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RakPeerTwoProcessTest.cpp
  LIBS platform_raknet
  LABELS net threads)

bx_add_test(NAME test_platform_raknet_network_lab
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RakPeerNetworkLabTest.cpp
  LIBS platform_raknet
  LABELS net threads)
