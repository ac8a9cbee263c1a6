# Effect creation (cold and cached) and the per-draw cost of an effect against a plain program.
bx_add_bench(NAME bench_effects SOURCES EffectBench.cpp LIBS platform_d3d9)
target_compile_definitions(bench_effects PRIVATE BX_BENCH_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
