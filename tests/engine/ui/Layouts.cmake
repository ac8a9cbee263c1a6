# Screens from layouts: the loader, its expressions and re-layout.
bx_add_test(NAME test_ui_layouts
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LayoutLoaderTest.cpp
  LIBS engine_ui engine_render engine_scene LABELS unit)
bx_add_fuzz(NAME fuzz_ui_layouts SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LayoutFuzz.cpp
  LIBS engine_ui engine_render engine_scene CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/layouts)
# The general window built from layouts, its controls and the control factory.
bx_add_test(NAME test_ui_general_window
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GeneralWindowTest.cpp
  LIBS engine_ui engine_render engine_scene LABELS unit)
bx_add_test(NAME test_ui_picture_frames
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PictureFrameTest.cpp
  LIBS engine_ui engine_render engine_scene LABELS unit gl)
# The sample screen and every pipeline pack through the control factory; custom lists, grids,
# slide shows and image strips.
bx_add_test(NAME test_ui_sample_screen
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SampleScreenTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CustomListTest.cpp
  LIBS engine_ui engine_render engine_scene LABELS unit)
bx_add_test(NAME test_ui_sample_screen_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SampleScreenDrawTest.cpp
  LIBS engine_ui engine_render engine_scene LABELS unit gl threads TIMEOUT 600)
set_property(TEST test_ui_sample_screen_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
