# The login dialog from its layout pack and the shipped tables, driven by clicks and typing
# through the window tree, its services recorded.
bx_add_test(NAME test_online_login
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LoginWndTest.cpp
  LIBS game_online_login engine_ui
  LABELS unit)
# The dialog drawn offscreen: a screenshot of each mode and the password's mask.
bx_add_test(NAME test_online_login_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LoginDrawTest.cpp
  LIBS game_online_login engine_render engine_scene engine_ui
  LABELS unit gl)
