# Controls: buttons, sliders and scroll bars, labels, formatted text and tool tips, entry fields,
# list and combo boxes, spinners, dials and charts, driven through the router.
bx_add_test(NAME test_ui_controls
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PushButtonTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SliderTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/SmallControlsTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/EntryFieldTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ListBoxTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ComboBoxTest.cpp
  LIBS engine_ui engine_render engine_scene LABELS unit)
bx_add_test(NAME test_ui_control_looks
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ControlDrawTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FormattedTextTest.cpp
  LIBS engine_ui engine_render engine_scene LABELS unit gl)
bx_add_fuzz(NAME fuzz_ui_controls SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ControlFuzz.cpp
  LIBS engine_ui engine_render engine_scene CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/controls)
