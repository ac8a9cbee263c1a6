# Popups: the popup queue.
bx_add_test(NAME test_ui_popups SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PopupManagerTest.cpp
  LIBS engine_ui engine_render engine_scene LABELS unit)
