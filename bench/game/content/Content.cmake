# Loading a content set of the default set's size through the readers of game/content.
bx_add_bench(NAME bench_game_content
  SOURCES ContentBench.cpp ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_model game_shell)
