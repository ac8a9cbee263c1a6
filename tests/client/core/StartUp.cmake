# Start-up, logins, accounts and the application information against the HTTPS test service;
# version texts and the application-information reader alone, and their fuzz targets.
bx_add_test(NAME test_client_startup
  SOURCES StartUpTest.cpp SessionStandIns.cpp ClientStandIns.cpp ClientTestSupport.cpp HttpPosterSupport.cpp
  LIBS bx_client_wired client_core bx_test_web_service LABELS server threads)
bx_add_test(NAME test_client_versions SOURCES VersionRecordTest.cpp LIBS bx_client_wired client_core LABELS unit)
bx_add_fuzz(NAME fuzz_client_version_text SOURCES VersionTextFuzz.cpp LIBS bx_client_wired client_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/version_text)
bx_add_fuzz(NAME fuzz_client_application_info SOURCES ApplicationInfoFuzz.cpp LIBS bx_client_wired client_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/application_info)
bx_add_fuzz(NAME fuzz_client_command_line SOURCES CommandLineOptionsFuzz.cpp LIBS bx_client_wired client_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/command_line)
