# The account's players, their connections, the game list, creating and joining games against
# the HTTPS test service; the player and game-list readers under libFuzzer.
set(BX_LOBBY_SUPPORT GameConnectivityStandIns.cpp SessionStandIns.cpp ClientStandIns.cpp ClientTestSupport.cpp
    HttpPosterSupport.cpp)
bx_add_test(NAME test_client_players SOURCES PlayersTest.cpp ${BX_LOBBY_SUPPORT}
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
bx_add_test(NAME test_client_player_connections SOURCES PlayerConnectionsClientTest.cpp ${BX_LOBBY_SUPPORT}
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
bx_add_test(NAME test_client_lobby SOURCES LobbyTest.cpp ${BX_LOBBY_SUPPORT}
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
bx_add_test(NAME test_client_lobby_threads SOURCES LobbyThreadsTest.cpp ${BX_LOBBY_SUPPORT}
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
bx_add_fuzz(NAME fuzz_client_lobby_replies SOURCES LobbyRepliesFuzz.cpp LIBS bx_client_wired client_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/lobby_replies)
bx_add_test(NAME test_client_lobby_replies SOURCES LobbyRepliesTest.cpp GameConnectivityStandIns.cpp ClientStandIns.cpp
  LIBS bx_client_wired client_core LABELS unit threads)
# A host and a guest in two processes (the test starts a copy of itself as the guest).
bx_add_test(NAME test_client_lobby_two_processes SOURCES LobbyTwoProcessTest.cpp ${BX_LOBBY_SUPPORT}
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
