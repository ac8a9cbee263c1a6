# Saving and loading a late-campaign game; the saved-game tests' campaign builder and stand-ins.
bx_add_bench(NAME bench_saves
  SOURCES SavesBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/saves/SaveTestWorld.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/saves/SaveStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_shell game_model game_shell)
