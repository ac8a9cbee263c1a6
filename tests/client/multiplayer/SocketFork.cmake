# The socket fork: local proxies, the sender header, game traffic both ways, shut-down bounds,
# and library peers through forked ports (threads: run under ThreadSanitizer too); a fuzz target
# for the sender-header reader.
bx_add_test(NAME test_client_socket_fork
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SocketForkTest.cpp
  LIBS bx_client_wired client_multiplayer
  LABELS net threads)

bx_add_fuzz(NAME fuzz_client_fork_sender_header
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzForkSenderHeader.cpp
  LIBS bx_client_wired client_multiplayer
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/fork_sender_header)

# Two processes: library peers and the game's peers through forks on both sides.
bx_add_test(NAME test_client_socket_fork_two_processes
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SocketForkTwoProcessTest.cpp
  LIBS bx_client_wired client_multiplayer
  LABELS net threads)
