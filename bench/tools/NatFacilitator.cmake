# The availability check against a nat-facilitator on loopback (wall and process CPU time), and
# from a multiplayer client's start to its row seen by another client.
bx_add_bench(NAME bench_tools_nat_facilitator SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NatFacilitatorBench.cpp
  LIBS client_multiplayer)
target_include_directories(bench_tools_nat_facilitator PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(bench_tools_nat_facilitator PRIVATE BX_NAT_FACILITATOR="$<TARGET_FILE:nat-facilitator>")
add_dependencies(bench_tools_nat_facilitator nat-facilitator)
