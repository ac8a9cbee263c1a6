# A game in play through the client (UpdateGame and PostGameResults with 2 and 8 players, the
# achievement catalogue of 500) beside bare libcurl posting the same request and a pugixml parse.
bx_add_bench(NAME bench_client_game_play SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GamePlayBench.cpp
  LIBS bx_client_wired client_core bx_test_web_service PkgConfig::BX_BENCH_PUGIXML)
