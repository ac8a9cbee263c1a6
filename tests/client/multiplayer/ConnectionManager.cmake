# The connection manager: settings read at a start; library clients (a driver program each)
# against the nat-facilitator on loopback.
add_executable(connection_manager_driver ${CMAKE_CURRENT_SOURCE_DIR}/ConnectionManagerDriver.cpp)
target_link_libraries(connection_manager_driver PRIVATE bx_client_wired client_multiplayer)
target_include_directories(connection_manager_driver PRIVATE ${CMAKE_SOURCE_DIR})
bx_add_test(NAME test_client_connection_manager
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ConnectionManagerTest.cpp
  LIBS bx_client_wired client_multiplayer bx_test_support
  LABELS net threads)
target_compile_definitions(test_client_connection_manager PRIVATE
  BX_NAT_FACILITATOR="$<TARGET_FILE:nat-facilitator>" BX_MANAGER_DRIVER="$<TARGET_FILE:connection_manager_driver>")
add_dependencies(test_client_connection_manager nat-facilitator connection_manager_driver)
