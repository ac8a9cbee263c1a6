# Players behind real NATs: network namespaces per case with the facilitator, relay hosts and a
# driver program per player (needs root, iproute2 and nftables; skipped otherwise).
bx_add_test(NAME test_client_connection_lab
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ConnectionLabTest.cpp
  LIBS bx_test_support
  LABELS net
  TIMEOUT 600)
target_compile_definitions(test_client_connection_lab PRIVATE
  BX_NAT_FACILITATOR="$<TARGET_FILE:nat-facilitator>" BX_MANAGER_DRIVER="$<TARGET_FILE:connection_manager_driver>"
  BX_RELAY_HOST="$<TARGET_FILE:relay-host>" BX_UPNP_GATEWAY="$<TARGET_FILE:upnp_test_gateway>")
add_dependencies(test_client_connection_lab nat-facilitator connection_manager_driver relay-host upnp_test_gateway)
