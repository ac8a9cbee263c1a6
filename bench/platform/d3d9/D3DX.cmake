# D3DX: text drawing through ID3DXFont with a warm glyph cache, and loading a large PNG.
bx_add_bench(NAME bench_d3dx SOURCES D3DXBench.cpp LIBS platform_d3d9)
