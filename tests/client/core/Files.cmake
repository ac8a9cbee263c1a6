# Files on the service: the upload requests, the uploader worker, downloads and protected
# addresses against the HTTPS test service.
bx_add_test(NAME test_client_files
  SOURCES FilesTest.cpp SessionStandIns.cpp ClientStandIns.cpp ClientTestSupport.cpp HttpPosterSupport.cpp
  LIBS client_core bx_test_web_service LABELS server threads)
# The avatar picture with the real avatar operations (no session stand-ins).
bx_add_test(NAME test_client_avatar
  SOURCES AvatarTest.cpp ClientStandIns.cpp ClientTestSupport.cpp HttpPosterSupport.cpp
  LIBS client_core bx_test_web_service LABELS server threads)
