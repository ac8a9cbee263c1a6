# The mixer's cost: samples and streams mixed per second of output.
pkg_check_modules(BX_SNDFILE_BENCH REQUIRED IMPORTED_TARGET sndfile)
bx_add_bench(NAME bench_miles_mixer SOURCES MixerBench.cpp LIBS platform_miles PkgConfig::BX_SNDFILE_BENCH)
