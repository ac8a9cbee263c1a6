# Windows: the tree, routing with focus, capture and lock, deferred deletion, message payloads.
bx_add_test(NAME test_ui_windows
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WindowTreeTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WindowRoutingTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/MessageDataTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/KeyMapTest.cpp
  LIBS engine_ui engine_render engine_scene LABELS unit)
bx_add_fuzz(NAME fuzz_ui_windows SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WindowFuzz.cpp
  LIBS engine_ui engine_render engine_scene CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/windows)
