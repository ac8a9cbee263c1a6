# Campaign flow: one week's pass on a 51-state map and on the default content's USA map, and a whole 121-week campaign driven by the
# turn clock with synthetic time.
bx_add_bench(NAME bench_flow
  SOURCES FlowBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowClockStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group bx_test_support)
target_include_directories(bench_flow PRIVATE ${CMAKE_SOURCE_DIR})
