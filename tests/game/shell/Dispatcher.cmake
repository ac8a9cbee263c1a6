# The game-message dispatcher, request builders and validators, network receipt and deferred lists.
bx_add_test(NAME test_game_dispatcher
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DispatcherTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/RequestsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/MoveCharacterTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/GuestRequestsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SetupExchangeTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/DispatcherSeatingTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/DispatcherStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/DispatcherSpendingTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/PlacementProcessesTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/MapEffectsDispatchTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/OnlineStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  LABELS unit threads)

bx_add_fuzz(NAME fuzz_gamemsg_receipt
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzGameMessageReceipt.cpp ${CMAKE_CURRENT_SOURCE_DIR}/DispatcherStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/OnlineStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gamemsg_receipt)
