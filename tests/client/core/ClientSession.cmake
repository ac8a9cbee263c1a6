# The client object: its exchange and session operations against the HTTPS test service, the
# error tables, records, readers and localized messages on their own, several threads at once.
bx_add_test(NAME test_client_session
  SOURCES ClientExchangeTest.cpp ClientStandIns.cpp ClientTestSupport.cpp HttpPosterSupport.cpp
  LIBS client_core bx_test_web_service LABELS server)
bx_add_test(NAME test_client_tables SOURCES ClientTablesTest.cpp ClientStandIns.cpp LIBS client_core LABELS unit)
