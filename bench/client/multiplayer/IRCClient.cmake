# The chat client: received lines handled per second over a recorded ngircd session, and chat
# lines per second from one library client to another through a private ngircd (with the lines
# each 500 ms processing step delivers) beside two raw socket clients.
bx_add_bench(NAME bench_client_irc SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/IRCClientBench.cpp
  LIBS bx_client_wired client_multiplayer bx_irc_test_server bx_test_support)
target_compile_definitions(bench_client_irc PRIVATE
  BX_IRC_SESSION="${CMAKE_SOURCE_DIR}/tests/client/multiplayer/corpus/irc_received/ngircd_session.txt")
