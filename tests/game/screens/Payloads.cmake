# Payloads of the screens' popups.
bx_add_test(NAME test_screens_payloads
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MessageBoxDataTest.cpp
  LIBS engine_foundation platform_win32
  LABELS unit)
