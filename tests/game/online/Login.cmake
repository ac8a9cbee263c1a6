# The login dialog from its layout pack and the shipped tables, driven by clicks and typing
# through the window tree, its services recorded.
bx_add_test(NAME test_online_login
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LoginWndTest.cpp
  LIBS game_online_login engine_ui
  LABELS unit)
