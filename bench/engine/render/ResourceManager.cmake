# The resource manager: cached texture lookups and maintenance with 5,000 textures cached (run
# with SDL_VIDEODRIVER=offscreen).
bx_add_bench(NAME bench_render_resources SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ResourceManagerBench.cpp
  LIBS engine_render engine_scene engine_ui bx_test_support)
