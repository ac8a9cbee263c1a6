# The computer opponent: one week's decisions on a 51-state map (its scorings included).
bx_add_bench(NAME bench_ai
  SOURCES AIBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/AIStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group)
target_include_directories(bench_ai PRIVATE ${CMAKE_SOURCE_DIR})
