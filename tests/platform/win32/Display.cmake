# Top-level windows on SDL2 (offscreen driver): SDL events as Windows messages, the shared
# cursor, monitors and message boxes.
bx_add_test(NAME test_win32_display
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DisplayTest.cpp
  LIBS platform_win32
  LABELS unit gl)
set_property(TEST test_win32_display APPEND PROPERTY ENVIRONMENT "BX_MESSAGEBOX=stderr")
