# Tournaments through the client: a waiting poller's CPU and requests (quick start and tournament
# match), 1,000 ranking rows beside bare libcurl and a pugixml parse of the same reply.
bx_add_bench(NAME bench_client_tournaments SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TournamentsBench.cpp
  LIBS bx_client_wired client_core bx_test_web_service PkgConfig::BX_BENCH_PUGIXML)
