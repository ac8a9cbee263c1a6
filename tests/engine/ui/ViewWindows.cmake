# The 3-D view windows, their nodes and tasks and the background node: camera handling and
# scene upkeep without a device, drawing offscreen, and the render thread (also under TSan).
bx_add_test(NAME test_ui_view_windows SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ViewWindowTest.cpp
  LIBS engine_ui engine_render engine_scene LABELS unit)
