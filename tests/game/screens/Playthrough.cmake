# A campaign played in process by synthesised input at the wide screen (linked as the program itself
# is; the road driver starts it).
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::BX_PROGRAM_CURL)
  pkg_check_modules(BX_PROGRAM_CURL REQUIRED IMPORTED_TARGET libcurl)
endif()
bx_add_test(NAME test_screens_playthrough
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PlaythroughTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/PlaythroughPlayer.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ProgramDriver.cpp
  LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>"
  LABELS unit gl
  TIMEOUT 1500)
bx_whole_program_test(test_screens_playthrough)
# The address-sanitizer stage plays the whole campaign with the render thread only (the same
# game, drawn in a tenth of the time); the first weeks run there in both entries.
set_property(TEST test_screens_playthrough APPEND PROPERTY LABELS long)
# The program holds one world per process: the render thread's campaign is a test of its own.
set_property(TEST test_screens_playthrough APPEND PROPERTY ENVIRONMENT
  "GTEST_FILTER=Playthrough.AWholeCampaignPlayedWithTheMouse")
add_test(NAME test_screens_playthrough.threaded COMMAND test_screens_playthrough --gtest_color=no)
_bx_test_environment(env test_screens_playthrough.threaded)
set_tests_properties(test_screens_playthrough.threaded PROPERTIES LABELS "unit;gl;threads"
  ENVIRONMENT "${env};GTEST_FILTER=Playthrough.AWholeCampaignWithTheRenderThread" TIMEOUT 1500 COST 1500)
bx_whole_program_test(test_screens_playthrough.threaded)
# The render thread's campaign is in the thread sanitizer's set too (about four minutes there).
set_property(GLOBAL APPEND PROPERTY BX_TEST_TARGETS_threads test_screens_playthrough)
if(BX_SANITIZE_THREAD)
  set_tests_properties(test_screens_playthrough.threaded PROPERTIES PROCESSORS 3)
endif()

# The first weeks played by mouse: each action through its dialog, checked by its effect.
bx_add_test(NAME test_screens_playthrough_first_weeks
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PlaythroughFirstWeeksTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/PlaythroughPlayer.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ProgramDriver.cpp
  LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>"
  LABELS unit gl
  TIMEOUT 1500)
bx_whole_program_test(test_screens_playthrough_first_weeks)
# The program holds one world per process: the interview road starts its own program in a test of
# its own.
set_property(TEST test_screens_playthrough_first_weeks APPEND PROPERTY ENVIRONMENT
  "GTEST_FILTER=PlaythroughFirstWeeks.EachActionThroughItsDialog")
add_test(NAME test_screens_playthrough_first_weeks.interview COMMAND test_screens_playthrough_first_weeks --gtest_color=no)
_bx_test_environment(env test_screens_playthrough_first_weeks.interview)
set_tests_properties(test_screens_playthrough_first_weeks.interview PROPERTIES LABELS "unit;gl;threads"
  ENVIRONMENT "${env};GTEST_FILTER=PlaythroughFirstWeeks.AnInterviewTakenWithTheMouse" TIMEOUT 1500 COST 1500)
bx_whole_program_test(test_screens_playthrough_first_weeks.interview)
# The interview is in the thread sanitizer's set; the first weeks' other two parts take over five
# minutes each under it (the actions' road over seven), which would push the CI past its time limit.
set_property(GLOBAL APPEND PROPERTY BX_TEST_TARGETS_threads test_screens_playthrough_first_weeks)
if(BX_SANITIZE_THREAD)
  set_tests_properties(test_screens_playthrough_first_weeks.interview PROPERTIES PROCESSORS 3)
endif()
# The main screen's top bar, state details and game menu, in a program of their own.
add_test(NAME test_screens_playthrough_first_weeks.main_screen COMMAND test_screens_playthrough_first_weeks --gtest_color=no)
_bx_test_environment(env test_screens_playthrough_first_weeks.main_screen)
set_tests_properties(test_screens_playthrough_first_weeks.main_screen PROPERTIES LABELS "unit;gl"
  ENVIRONMENT "${env};GTEST_FILTER=PlaythroughFirstWeeks.TheMainScreenLeadsWhereItSays" TIMEOUT 1500 COST 1500)
bx_whole_program_test(test_screens_playthrough_first_weeks.main_screen)
bx_plain_frames(test_screens_playthrough_first_weeks test_screens_playthrough_first_weeks.interview
  test_screens_playthrough_first_weeks.main_screen)

# The week's news after a speech and a fund-raiser: each item's picture drawn.
bx_add_test(NAME test_screens_news_pictures
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NewsPicturesTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/PlaythroughPlayer.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ProgramDriver.cpp
  LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>"
  LABELS unit gl
  TIMEOUT 900)
bx_whole_program_test(test_screens_news_pictures)
