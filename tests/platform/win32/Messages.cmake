# Window classes, windows and message queues of the Windows layer (no display needed).
bx_add_test(NAME test_win32_messages
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MessagesTest.cpp
  LIBS platform_win32
  LABELS unit threads)
