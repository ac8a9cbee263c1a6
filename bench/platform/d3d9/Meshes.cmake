# D3DX skinning on the CPU and the animation controller.
bx_add_bench(NAME bench_d3dx_mesh SOURCES D3DXMeshBench.cpp LIBS platform_d3d9)
