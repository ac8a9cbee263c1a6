# The vote table and the polls of a 51-state world made of the content classes; the campaign
# tests' stand-ins serve for the clock, the candidate creator, the shell folders and preferences.
bx_add_bench(NAME bench_votes
  SOURCES VotesBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_model game_shell)
target_include_directories(bench_votes PRIVATE ${CMAKE_SOURCE_DIR})
