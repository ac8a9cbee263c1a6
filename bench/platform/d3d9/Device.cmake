# Small batches through the Direct3D 9 device layer against the same work in raw OpenGL.
bx_add_bench(NAME bench_d3d9_device SOURCES DeviceBench.cpp LIBS platform_d3d9)
# 1,000 small updates of a large dynamic vertex buffer per frame (DISCARD and NOOVERWRITE locks).
bx_add_bench(NAME bench_d3d9_buffers SOURCES BufferBench.cpp LIBS platform_d3d9)
