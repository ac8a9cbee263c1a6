# Layouts: loading layouts cold and from the cache, and a general window's controls made from one.
bx_add_bench(NAME bench_ui_layouts SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LayoutBench.cpp
  LIBS engine_ui engine_render engine_scene bx_test_support)
