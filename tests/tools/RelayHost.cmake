# The relay-host program: a coordinator and proxy servers as processes on loopback, and in a
# lab of NATs (needs root; skipped otherwise).
bx_add_test(NAME test_tools_relay_host
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/relay-host/RelayHostTest.cpp
  LIBS client_multiplayer bx_test_support
  LABELS net threads)
target_compile_definitions(test_tools_relay_host PRIVATE BX_RELAY_HOST="$<TARGET_FILE:relay-host>")
add_dependencies(test_tools_relay_host relay-host)

bx_add_test(NAME test_tools_relay_host_lab
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/relay-host/RelayHostLabTest.cpp
  LIBS client_multiplayer bx_test_support
  LABELS net threads)
target_compile_definitions(test_tools_relay_host_lab PRIVATE BX_RELAY_HOST="$<TARGET_FILE:relay-host>")
add_dependencies(test_tools_relay_host_lab relay-host)
