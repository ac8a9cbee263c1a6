# The client object: its exchange and session operations against the HTTPS test service, the
# error tables, records, readers and localized messages on their own, several threads at once.
bx_add_test(NAME test_client_session
  SOURCES ClientExchangeTest.cpp ClientStandIns.cpp ClientTestSupport.cpp HttpPosterSupport.cpp
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
bx_add_test(NAME test_client_session_threads
  SOURCES ClientThreadsTest.cpp ClientStandIns.cpp ClientTestSupport.cpp HttpPosterSupport.cpp
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
bx_add_test(NAME test_client_tables SOURCES ClientTablesTest.cpp ClientStandIns.cpp LIBS bx_client_wired client_core LABELS unit threads)
bx_add_fuzz(NAME fuzz_client_session_replies SOURCES SessionRepliesFuzz.cpp ClientStandIns.cpp LIBS bx_client_wired client_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/session_replies)
bx_add_fuzz(NAME fuzz_client_message_file SOURCES MessageFileFuzz.cpp ClientStandIns.cpp LIBS bx_client_wired client_core bx_test_support
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/message_file)
