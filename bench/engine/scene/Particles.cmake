# 255 live coin bursts (3,825 particles, one draw per particle) on the offscreen device.
bx_add_bench(NAME bench_scene_particles SOURCES ParticleBench.cpp LIBS engine_render engine_scene bx_test_support)
