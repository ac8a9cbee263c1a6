# Building, validating and applying game-message requests through the dispatcher.
bx_add_bench(NAME bench_game_dispatcher
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DispatcherBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/DispatcherStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/OnlineStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group)
