# Game-message records, senders and completion tokens.
bx_add_test(NAME test_game_messages
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GameMessagesTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/GameMessageSendersTest.cpp
  LIBS game_shell
  LABELS unit threads)

bx_add_fuzz(NAME fuzz_gamemsg
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzGameMessage.cpp
  LIBS game_shell
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gamemsg)
