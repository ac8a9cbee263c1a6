# Small batches through the Direct3D 9 device layer against the same work in raw OpenGL.
bx_add_bench(NAME bench_d3d9_device SOURCES DeviceBench.cpp LIBS platform_d3d9)
