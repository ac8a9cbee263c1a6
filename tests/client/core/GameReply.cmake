# The game operations' reply reader, on reply fixtures.
bx_add_test(NAME test_client_game_reply SOURCES GameReplyTest.cpp ClientStandIns.cpp LIBS bx_client_wired client_core LABELS unit threads)
# The same reader on replies that came over the HTTPS test service.
bx_add_test(NAME test_client_game_reply_service
  SOURCES GameReplyServiceTest.cpp ClientStandIns.cpp ClientTestSupport.cpp HttpPosterSupport.cpp
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
# The reader alone under libFuzzer (the first byte picks settings and response name).
bx_add_fuzz(NAME fuzz_client_game_reply SOURCES GameReplyFuzz.cpp ClientStandIns.cpp LIBS bx_client_wired client_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/game_reply)
