# Players behind real NATs: network namespaces per case with the facilitator, relay hosts and a
# driver program per player (needs root, iproute2 and nftables; skipped otherwise).
bx_add_test(NAME test_client_connection_lab
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ConnectionLabTest.cpp
  LIBS bx_test_support
  LABELS net threads
  TIMEOUT 600)
target_compile_definitions(test_client_connection_lab PRIVATE
  BX_NAT_FACILITATOR="$<TARGET_FILE:nat-facilitator>" BX_MANAGER_DRIVER="$<TARGET_FILE:connection_manager_driver>"
  BX_RELAY_HOST="$<TARGET_FILE:relay-host>" BX_UPNP_GATEWAY="$<TARGET_FILE:upnp_test_gateway>")
add_dependencies(test_client_connection_lab nat-facilitator connection_manager_driver relay-host upnp_test_gateway)
# The reconnect case runs on its own: the drivers' client thread re-joins while the library's
# threads take the manager's lock, the engine's game list and the session's process list. Both
# entries are in the thread sanitizer's set.
set_property(TEST test_client_connection_lab APPEND PROPERTY ENVIRONMENT
  "GTEST_FILTER=-ConnectionLab.ReconnectToANewFacilitatorThenAKick")
add_test(NAME test_client_connection_lab.reconnect COMMAND test_client_connection_lab --gtest_color=no)
_bx_test_environment(lab_env test_client_connection_lab.reconnect)
set_tests_properties(test_client_connection_lab.reconnect PROPERTIES LABELS "net;threads"
  ENVIRONMENT "${lab_env};GTEST_FILTER=ConnectionLab.ReconnectToANewFacilitatorThenAKick" TIMEOUT 600)

# The whole flow: two programs on libnorvask.so log in to the HTTPS test service, create and join
# a game and connect in the lab (needs root; skipped otherwise).
add_executable(norvask_game_flow ${CMAKE_CURRENT_SOURCE_DIR}/GameFlowProgram.c)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/GameFlowProgram.c PROPERTIES COMPILE_OPTIONS "-std=gnu11;-Wall;-Werror")
target_include_directories(norvask_game_flow PRIVATE ${CMAKE_SOURCE_DIR}/client/api)
target_link_libraries(norvask_game_flow PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(norvask_game_flow norvask)
bx_add_test(NAME test_client_game_flow_lab
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GameFlowLabTest.cpp
  LIBS bx_test_web_service
  LABELS net server threads
  TIMEOUT 300)
target_compile_definitions(test_client_game_flow_lab PRIVATE
  BX_NAT_FACILITATOR="$<TARGET_FILE:nat-facilitator>" BX_MANAGER_DRIVER="$<TARGET_FILE:connection_manager_driver>"
  BX_RELAY_HOST="$<TARGET_FILE:relay-host>" BX_UPNP_GATEWAY="$<TARGET_FILE:upnp_test_gateway>"
  BX_GAME_FLOW_PROGRAM="$<TARGET_FILE:norvask_game_flow>" NORVASK_LIBRARY="$<TARGET_FILE:norvask>")
add_dependencies(test_client_game_flow_lab nat-facilitator relay-host norvask_game_flow norvask)
