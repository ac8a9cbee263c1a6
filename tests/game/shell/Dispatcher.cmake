# The game-message dispatcher, request builders and validators, network receipt and deferred lists.
bx_add_test(NAME test_game_dispatcher
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DispatcherTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/DispatcherStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_shell
  LABELS unit threads)

bx_add_fuzz(NAME fuzz_gamemsg_receipt
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzGameMessageReceipt.cpp ${CMAKE_CURRENT_SOURCE_DIR}/DispatcherStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_shell
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gamemsg_receipt)
