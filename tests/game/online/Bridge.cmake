# The online-services bridge: launch data, the game-specific data document and lobby rows, the
# remembered login, the peers' messages.
bx_add_test(NAME test_online_bridge_data
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LaunchDataTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/GameSpecificDataTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/RememberedLoginTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/BridgeMessagesTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp ${CMAKE_CURRENT_SOURCE_DIR}/BridgeShellStandIns.cpp
  LIBS -Wl,--start-group game_online game_model game_shell -Wl,--end-group norvask
  LABELS unit)

# The bridge over libnorvask.so against the HTTPS test service, with its reactor thread.
bx_add_test(NAME test_online_bridge
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ReactorTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp ${CMAKE_CURRENT_SOURCE_DIR}/BridgeShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/shell/DispatcherStandIns.cpp
  LIBS -Wl,--start-group game_online game_model game_shell -Wl,--end-group norvask bx_test_web_service
  LABELS server threads)

bx_add_fuzz(NAME fuzz_game_specific_data
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzGameSpecificData.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp ${CMAKE_CURRENT_SOURCE_DIR}/BridgeShellStandIns.cpp
  LIBS -Wl,--start-group game_online game_model game_shell -Wl,--end-group norvask
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/game_specific_data)

bx_add_fuzz(NAME fuzz_bridge_messages
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzBridgeMessages.cpp ${CMAKE_SOURCE_DIR}/game/online/BridgeMessages.cpp
  LIBS engine_foundation
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/bridge_messages)
# An online game's host and guest (two copies of the program's parts) meeting at the
# nat-facilitator on loopback through the library's connection manager.
bx_add_test(NAME test_online_nat_run
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NatRunTest.cpp
  LIBS bx_test_web_service bx_test_support
  LABELS server net threads
  TIMEOUT 300)
target_link_libraries(test_online_nat_run PRIVATE "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>")
target_compile_definitions(test_online_nat_run PRIVATE BX_NAT_FACILITATOR="$<TARGET_FILE:nat-facilitator>")
add_dependencies(test_online_nat_run nat-facilitator)
# The records' crossing runs as a test of its own, so that it can be repeated alone.
set_property(TEST test_online_nat_run APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-NatRun.TheGameAndPlayerRecordsCross*")
add_test(NAME test_online_nat_run.records COMMAND test_online_nat_run --gtest_color=no)
_bx_test_environment(env test_online_nat_run.records)
set_tests_properties(test_online_nat_run.records PROPERTIES LABELS "server;net;threads"
  ENVIRONMENT "${env};GTEST_FILTER=NatRun.TheGameAndPlayerRecordsCross*" TIMEOUT 300)
