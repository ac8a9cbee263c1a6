# The nat-facilitator program on loopback: the version answer, the availability check, rows bound
# to their writers, notices relayed within a game, the dropped-player notice.
bx_add_test(NAME test_tools_nat_facilitator
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/nat-facilitator/NatFacilitatorTest.cpp
  LIBS client_multiplayer
  LABELS net threads)
target_compile_definitions(test_tools_nat_facilitator PRIVATE BX_NAT_FACILITATOR="$<TARGET_FILE:nat-facilitator>")
add_dependencies(test_tools_nat_facilitator nat-facilitator)
bx_add_fuzz(NAME fuzz_tools_facilitator_packets
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/nat-facilitator/FuzzFacilitatorPackets.cpp
  LIBS nat_facilitator
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/nat-facilitator/corpus/packets)
