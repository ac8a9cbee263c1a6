# The chat client against a private ngircd on loopback, beside raw socket clients.
add_library(bx_irc_test_server STATIC ${CMAKE_CURRENT_SOURCE_DIR}/IrcTestServer.cpp)
target_include_directories(bx_irc_test_server PUBLIC ${CMAKE_SOURCE_DIR})
bx_add_test(NAME test_client_irc_server
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/IRCServerTest.cpp
  LIBS bx_client_wired client_multiplayer bx_irc_test_server
  LABELS server threads)

# The chat exports against the same kind of server: two processes, the callbacks, start and
# stop, the test hook (threads: the IRC thread's callbacks, run under ThreadSanitizer too).
bx_add_test(NAME test_client_irc_exports
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/IRCExportsTest.cpp
  LIBS bx_client_wired client_api client_multiplayer bx_irc_test_server
  LABELS server threads)
