# The quick-start queue against the HTTPS test service: the request, the poll's replies, leaving
# the queue, two clients and two processes matched into one game.
set(BX_MATCHMAKING_SUPPORT GameConnectivityStandIns.cpp SessionCallsOnly.cpp ClientStandIns.cpp ClientTestSupport.cpp
    HttpPosterSupport.cpp MatchmakingWindowStandIn.cpp)
bx_add_test(NAME test_client_quick_start SOURCES QuickStartTest.cpp ${BX_MATCHMAKING_SUPPORT}
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
bx_add_fuzz(NAME fuzz_client_queue_replies SOURCES QueueRepliesFuzz.cpp LIBS bx_client_wired client_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/queue_replies)
# Tournaments against the HTTPS test service: queries, entry and the match poll, favor points,
# results; the poller beside the program's thread (threads).
bx_add_test(NAME test_client_tournaments SOURCES TournamentsTest.cpp ${BX_MATCHMAKING_SUPPORT}
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
