# The campaign tests' stand-ins for the clock, the candidate creator, the shell folders and the
# preferences, which game_model's candidate code calls.
bx_add_bench(NAME bench_game_campaign
  SOURCES VoterModelBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_model game_shell)
target_include_directories(bench_game_campaign PRIVATE ${CMAKE_SOURCE_DIR})
