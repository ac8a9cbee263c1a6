# The renderer's conversions against the device (10,000 state changes and draws), and device
# enumeration with the initial choice.
bx_add_bench(NAME bench_render_renderer
  SOURCES RendererBench.cpp
  LIBS engine_render engine_scene)
