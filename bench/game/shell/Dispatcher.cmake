# Building, validating and applying game-message requests through the dispatcher.
bx_add_bench(NAME bench_game_dispatcher
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DispatcherBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/DispatcherStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_shell)
