# String-table loading and look-up over 20,000 keys; the process manager's tick with 1,000
# live processes.
bx_add_bench(NAME bench_foundation_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FoundationTextBench.cpp
  LIBS engine_foundation)
