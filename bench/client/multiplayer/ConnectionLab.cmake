# Players behind NATs in the lab: per pair of NAT kinds and for three and four players, the rung
# that connected, the success rate and the time to NAT complete over 20 trials (needs root; says
# why and exits otherwise). Its own main: trials of whole labs, not a timed loop.
bx_add_bench(NAME bench_client_connection_lab SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ConnectionLabBench.cpp
  LIBS bx_test_support GTest::gtest)
target_include_directories(bench_client_connection_lab PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(bench_client_connection_lab PRIVATE
  BX_NAT_FACILITATOR="$<TARGET_FILE:nat-facilitator>" BX_MANAGER_DRIVER="$<TARGET_FILE:connection_manager_driver>"
  BX_RELAY_HOST="$<TARGET_FILE:relay-host>" BX_UPNP_GATEWAY="$<TARGET_FILE:upnp_test_gateway>")
add_dependencies(bench_client_connection_lab nat-facilitator connection_manager_driver relay-host upnp_test_gateway)
