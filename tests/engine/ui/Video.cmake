# The video window: movies made with the ffmpeg command, drawn offscreen.
bx_add_test(NAME test_ui_video SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/VideoWindowTest.cpp
  LIBS engine_ui engine_render engine_scene platform_bink LABELS unit gl)
bx_add_test(NAME test_ui_video_thread SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/VideoThreadTest.cpp
  LIBS engine_ui engine_render engine_scene platform_bink LABELS unit gl threads)
# llvmpipe's own worker threads would only add noise under ThreadSanitizer.
set_property(TEST test_ui_video_thread APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
