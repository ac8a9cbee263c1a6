# The renderer's conversions against the device (10,000 state changes and draws), and device
# enumeration with the initial choice. The model reader and the scene's material table come
# from the tests' stand-ins until the scene builds them.
bx_add_bench(NAME bench_render_renderer
  SOURCES RendererBench.cpp ${CMAKE_SOURCE_DIR}/tests/engine/render/XFileStandIn.cpp
          ${CMAKE_SOURCE_DIR}/tests/engine/render/SceneStandIns.cpp
  LIBS engine_render)
