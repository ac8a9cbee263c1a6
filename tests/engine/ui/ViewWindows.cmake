# The 3-D view windows, their nodes and tasks and the background node: camera handling and
# scene upkeep without a device, drawing offscreen, and the render thread (also under TSan).
bx_add_test(NAME test_ui_view_windows SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ViewWindowTest.cpp
  LIBS engine_ui engine_render engine_scene LABELS unit)
bx_add_test(NAME test_ui_view_drawing SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ViewWindowDrawTest.cpp
  LIBS engine_ui engine_render engine_scene LABELS unit gl)
bx_add_test(NAME test_ui_view_thread SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ViewWindowThreadTest.cpp
  LIBS engine_ui engine_render engine_scene LABELS unit gl threads)
# llvmpipe's own worker threads would only add noise under ThreadSanitizer.
set_property(TEST test_ui_view_thread APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
