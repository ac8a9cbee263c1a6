# Window nodes, state pictures and the draw tree, on the CPU and drawn offscreen.
bx_add_test(NAME test_ui_drawing
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TextureStateDataTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WindowDrawTest.cpp
  LIBS engine_ui engine_render engine_scene LABELS unit gl)
bx_add_test(NAME test_ui_draw_thread
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WindowThreadTest.cpp
  LIBS engine_ui engine_render engine_scene LABELS unit gl threads)
# llvmpipe's own worker threads would only add noise under ThreadSanitizer.
set_property(TEST test_ui_draw_thread APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
