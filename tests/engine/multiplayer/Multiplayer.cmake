# The multiplayer engine: wire formats, roles and start-up, packet processing and its thread,
# the game table and the LAN engine, and two game processes over lossy UDP.
bx_add_test(NAME test_multiplayer_messages
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MessagesTest.cpp
  LIBS engine_multiplayer
  LABELS unit)

bx_add_test(NAME test_multiplayer_engine
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EngineTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/PacketsTest.cpp
  LIBS engine_multiplayer
  LABELS net threads)

bx_add_fuzz(NAME fuzz_engine_packets
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzEnginePackets.cpp
  LIBS engine_multiplayer
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/packets)

bx_add_test(NAME test_multiplayer_lan
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LanTest.cpp
  LIBS engine_multiplayer
  LABELS net threads)

# Needs root for its network namespaces (skipped otherwise); alone in its program because the
# forced local address is process-wide.
bx_add_test(NAME test_multiplayer_local_address
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LocalAddressTest.cpp
  LIBS engine_multiplayer
  LABELS net)
