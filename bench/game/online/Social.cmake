# Social posting against the local test service: the upload thread with a 2048x2048 PNG beside a
# bare libcurl multipart post, FetchUrlText beside a bare libcurl handle, the waiting state's CPU.
pkg_check_modules(BX_SOCIAL_BENCH_CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(BX_SOCIAL_BENCH_ZLIB REQUIRED IMPORTED_TARGET zlib)
bx_add_bench(NAME bench_game_social SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SocialBench.cpp
  LIBS game_online_social bx_test_web_service PkgConfig::BX_SOCIAL_BENCH_CURL PkgConfig::BX_SOCIAL_BENCH_ZLIB)
