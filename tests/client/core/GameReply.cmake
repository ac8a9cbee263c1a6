# The game operations' reply reader, on reply fixtures.
bx_add_test(NAME test_client_game_reply SOURCES GameReplyTest.cpp ClientStandIns.cpp LIBS client_core LABELS unit)
