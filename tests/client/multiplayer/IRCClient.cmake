# The chat client: received lines, channel records, outgoing commands against a loopback peer
# (threads: its sends and the interface's thread, run under ThreadSanitizer too).
bx_add_test(NAME test_client_irc
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/IRCClientTest.cpp
  LIBS bx_client_wired client_multiplayer
  LABELS net threads)

bx_add_fuzz(NAME fuzz_client_irc_received_text
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzIRCReceivedText.cpp
  LIBS bx_client_wired client_multiplayer
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/irc_received)
