# Reading the candidate catalogue and configuration files through the candidate manager.
bx_add_bench(NAME bench_game_candidate
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CandidateBench.cpp ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_candidate game_model game_shell)
