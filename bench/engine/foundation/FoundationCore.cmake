# Benchmarks of the foundation's core: the debug log under contention, memory pools, the
# Mersenne Twister.
bx_add_bench(NAME bench_foundation_core SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FoundationCoreBench.cpp
  LIBS engine_foundation bx_test_support)
