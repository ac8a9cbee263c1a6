# The program's screens checked for readable texts at each common display size (linked as the
# program itself is; the road driver starts it). One program per process: each size is a test.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::BX_PROGRAM_CURL)
  pkg_check_modules(BX_PROGRAM_CURL REQUIRED IMPORTED_TARGET libcurl)
endif()
bx_add_test(NAME test_screen_texts
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ScreenTextsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ScreenTextCheck.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/FigureOverlapCheck.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ProgramDriver.cpp
  LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>"
  LABELS unit gl
  TIMEOUT 900)
bx_whole_program_test(test_screen_texts)
set_property(TEST test_screen_texts APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=ScreenTexts.At1024x768")
foreach(size IN ITEMS 1280x720 1280x800 1920x1080)
  add_test(NAME test_screen_texts.${size} COMMAND test_screen_texts --gtest_color=no)
  _bx_test_environment(env test_screen_texts.${size})
  set_tests_properties(test_screen_texts.${size} PROPERTIES LABELS "unit;gl"
    ENVIRONMENT "${env};GTEST_FILTER=ScreenTexts.At${size}" TIMEOUT 900 COST 900)
  bx_whole_program_test(test_screen_texts.${size})
  # The same screens and code paths as the first size: the sanitizer stages leave them out.
  set_property(TEST test_screen_texts.${size} APPEND PROPERTY LABELS long)
endforeach()
add_test(NAME test_screen_texts.map_editor COMMAND test_screen_texts --gtest_color=no)
_bx_test_environment(env test_screen_texts.map_editor)
set_tests_properties(test_screen_texts.map_editor PROPERTIES LABELS "unit;gl"
  ENVIRONMENT "${env};GTEST_FILTER=ScreenTexts.MapEditor*" TIMEOUT 900)
bx_whole_program_test(test_screen_texts.map_editor)
