# The game's two vertex formats.
bx_add_test(NAME test_vertex_formats
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/VertexFormatsTest.cpp
  LIBS game_map
  LABELS unit)
