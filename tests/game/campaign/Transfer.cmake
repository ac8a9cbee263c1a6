# Custom candidate transfer: records built from files and sent through a capturing engine, and
# the receipts' checks against a private user folder with the stand-in shell.
bx_add_test(NAME test_transfer
  SOURCES TransferTest.cpp GameStandIns.cpp WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_model game_shell
  LABELS unit)

# The same between two processes, over the engine's loopback test double.
bx_add_test(NAME test_transfer_net
  SOURCES TransferNetTest.cpp GameStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/net/SocketEngine.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/DispatcherStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/OnlineStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  LABELS net)

bx_add_fuzz(NAME fuzz_transfer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzTransfer.cpp ${CMAKE_CURRENT_SOURCE_DIR}/GameStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_model game_shell
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/transfer)
