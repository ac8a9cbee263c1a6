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
  LABELS net)

bx_add_test(NAME test_platform_raknet_plugins
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RakPeerPluginTest.cpp
  LIBS platform_raknet
  LABELS net)

bx_add_test(NAME test_platform_raknet_threads
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RakPeerThreadTest.cpp
  LIBS platform_raknet
  LABELS net threads)

bx_add_fuzz(NAME fuzz_raknet_datagram
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzIncomingDatagram.cpp
  LIBS platform_raknet
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/datagram)
