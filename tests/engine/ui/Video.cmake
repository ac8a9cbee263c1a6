# The video window: movies made with the ffmpeg command, drawn offscreen.
bx_add_test(NAME test_ui_video SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/VideoWindowTest.cpp
  LIBS engine_ui engine_render engine_scene platform_bink LABELS unit gl)
