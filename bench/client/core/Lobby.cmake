# The game list through the client beside bare libcurl and a pugixml parse of the same reply.
bx_add_bench(NAME bench_client_lobby SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LobbyBench.cpp
  LIBS bx_client_wired client_core bx_test_web_service PkgConfig::BX_BENCH_PUGIXML)
