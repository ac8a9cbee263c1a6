# The bridge against the HTTPS test service: from login to the first listing turned into rows,
# and the rows of 500 listed games beside the library's listing alone.
bx_add_bench(NAME bench_online_bridge
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/BridgeBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/online/BridgeShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/shell/DispatcherStandIns.cpp
  LIBS -Wl,--start-group game_online game_model game_shell -Wl,--end-group norvask bx_test_web_service)
