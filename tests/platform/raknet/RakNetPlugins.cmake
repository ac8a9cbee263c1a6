# The peer's plugins: the lightweight database's table, serializer, server and client; the
# packet loggers; NAT punchthrough, in network namespaces behind real NATs.
bx_add_test(NAME test_platform_raknet_table
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TableTest.cpp
  LIBS platform_raknet
  LABELS unit)

bx_add_fuzz(NAME fuzz_raknet_table
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzTable.cpp
  LIBS platform_raknet
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/table)

bx_add_test(NAME test_platform_raknet_database
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LightweightDatabaseTest.cpp
  LIBS platform_raknet
  LABELS net threads)

bx_add_fuzz(NAME fuzz_raknet_database
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzDatabase.cpp
  LIBS platform_raknet
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/database)

bx_add_test(NAME test_platform_raknet_packet_logger
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PacketLoggerTest.cpp
  LIBS platform_raknet bx_test_support
  LABELS net threads)

bx_add_test(NAME test_platform_raknet_nat_punchthrough
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NatPunchthroughTest.cpp
  LIBS platform_raknet bx_test_support
  LABELS net threads)

bx_add_fuzz(NAME fuzz_raknet_nat
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzNat.cpp
  LIBS platform_raknet
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/nat)
