# The chat client against a private ngircd on loopback, beside raw socket clients.
add_library(bx_irc_test_server STATIC ${CMAKE_CURRENT_SOURCE_DIR}/IrcTestServer.cpp)
target_include_directories(bx_irc_test_server PUBLIC ${CMAKE_SOURCE_DIR})
bx_add_test(NAME test_client_irc_server
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/IRCServerTest.cpp
  LIBS client_multiplayer bx_irc_test_server
  LABELS server threads)
