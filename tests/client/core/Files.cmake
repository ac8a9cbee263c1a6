# Files on the service: the upload requests, the uploader worker, downloads and protected
# addresses against the HTTPS test service.
bx_add_test(NAME test_client_files
  SOURCES FilesTest.cpp SessionStandIns.cpp ClientStandIns.cpp ClientTestSupport.cpp HttpPosterSupport.cpp
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
# The avatar picture with the real avatar operations (no session stand-ins).
bx_add_test(NAME test_client_avatar
  SOURCES AvatarTest.cpp ClientStandIns.cpp ClientTestSupport.cpp HttpPosterSupport.cpp
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
# Saved games: the list, loading, fetching, deleting, and saves through the saved-game worker
# (the overlay's message window a stand-in that records its texts).
bx_add_test(NAME test_client_saved_games
  SOURCES SavedGamesTest.cpp OverlayMessageWindowStandIn.cpp SessionStandIns.cpp ClientStandIns.cpp ClientTestSupport.cpp
          HttpPosterSupport.cpp
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
# The saved-game record as a reply fills it, its files by index, and its copies.
bx_add_test(NAME test_client_saved_game_record SOURCES SavedGameRecordTest.cpp LIBS bx_client_wired client_core LABELS unit)
# The saved-game and upload reply readers under libFuzzer.
bx_add_fuzz(NAME fuzz_client_file_replies SOURCES FileRepliesFuzz.cpp LIBS bx_client_wired client_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/file_replies)
