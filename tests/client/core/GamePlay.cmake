# A game in play against the HTTPS test service: state requests, readiness and kicks, rematches,
# results and achievements; the replies' readers alone and under libFuzzer.
set(BX_GAME_PLAY_SUPPORT GameConnectivityStandIns.cpp MatchConnectivityStandIn.cpp SessionCallsOnly.cpp
    ClientStandIns.cpp ClientTestSupport.cpp HttpPosterSupport.cpp MatchmakingWindowStandIn.cpp)
bx_add_test(NAME test_client_game_play SOURCES GamePlayTest.cpp AchievementsTest.cpp ${BX_GAME_PLAY_SUPPORT}
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
bx_add_test(NAME test_client_game_state_replies SOURCES GameStateRepliesTest.cpp LIBS bx_client_wired client_core LABELS unit)
bx_add_fuzz(NAME fuzz_client_game_state_replies SOURCES GameStateRepliesFuzz.cpp LIBS bx_client_wired client_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/game_state_replies)
# A host and a guest in two processes (the test starts a copy of itself as the guest).
bx_add_test(NAME test_client_game_play_two_processes SOURCES GamePlayTwoProcessTest.cpp ${BX_GAME_PLAY_SUPPORT}
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
# The requests built while another thread changes the game (TSan).
bx_add_test(NAME test_client_game_play_threads SOURCES GamePlayThreadsTest.cpp ${BX_GAME_PLAY_SUPPORT}
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
