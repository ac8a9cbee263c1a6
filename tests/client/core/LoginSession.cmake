# Login, the session threads and the account, friends and chat requests against the HTTPS test
# service; the login and social reply readers, the connection mode and tournament records alone.
bx_add_test(NAME test_client_login
  SOURCES LoginTest.cpp SocialRequestsTest.cpp SessionStandIns.cpp ClientStandIns.cpp ClientTestSupport.cpp
          HttpPosterSupport.cpp
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
bx_add_test(NAME test_client_login_threads
  SOURCES SessionThreadsTest.cpp SessionStandIns.cpp ClientStandIns.cpp ClientTestSupport.cpp HttpPosterSupport.cpp
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
bx_add_test(NAME test_client_login_readers SOURCES LoginReadersTest.cpp SessionStandIns.cpp ClientStandIns.cpp
  LIBS bx_client_wired client_core LABELS unit threads)
