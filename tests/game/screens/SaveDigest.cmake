# A seeded campaign saved three ways and each save loaded back, compared value by value and played on, once with
# the map as shipped and once with each shake-up switch of the world set-up (linked as the program
# itself is; the road driver starts it). Runs of minutes each: "long" keeps them out of the
# address-sanitizer stage, as the other whole-campaign playthroughs.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::BX_PROGRAM_CURL)
  pkg_check_modules(BX_PROGRAM_CURL REQUIRED IMPORTED_TARGET libcurl)
endif()
bx_add_test(NAME test_screens_save_digest
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SaveDigestTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CampaignDigest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/PlaythroughPlayer.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ProgramDriver.cpp
  LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>"
  LABELS unit gl long
  TIMEOUT 1500)
bx_whole_program_test(test_screens_save_digest)
# The program holds one world per process: each campaign is a test of its own.
set_property(TEST test_screens_save_digest APPEND PROPERTY ENVIRONMENT
  "GTEST_FILTER=SaveDigest.EachSaveLoadsBackTheCampaignThatWasSaved")
add_test(NAME test_screens_save_digest.opening_news COMMAND test_screens_save_digest --gtest_color=no)
_bx_test_environment(env test_screens_save_digest.opening_news)
set_tests_properties(test_screens_save_digest.opening_news PROPERTIES LABELS "unit;gl;long"
  ENVIRONMENT "${env};GTEST_FILTER=SaveDigest.SaveIsReadyAfterTheOpeningNews" TIMEOUT 1500 COST 1500)
bx_whole_program_test(test_screens_save_digest.opening_news)
add_test(NAME test_screens_save_digest.plays_on COMMAND test_screens_save_digest --gtest_color=no)
_bx_test_environment(env test_screens_save_digest.plays_on)
set_tests_properties(test_screens_save_digest.plays_on PROPERTIES LABELS "unit;gl;long"
  ENVIRONMENT "${env};GTEST_FILTER=SaveDigest.ALoadedCampaignPlaysOn" TIMEOUT 1500 COST 1500)
bx_whole_program_test(test_screens_save_digest.plays_on)
foreach(switch IN ITEMS population demographics wealth importance)
  add_test(NAME test_screens_save_digest.${switch} COMMAND test_screens_save_digest --gtest_color=no)
  _bx_test_environment(env test_screens_save_digest.${switch})
  set_tests_properties(test_screens_save_digest.${switch} PROPERTIES LABELS "unit;gl;long"
    ENVIRONMENT "${env};BX_SHAKE_UP=${switch};GTEST_FILTER=SaveDigest.EachSaveLoadsBackTheCampaignThatWasSaved" TIMEOUT 1500 COST 1500)
  bx_whole_program_test(test_screens_save_digest.${switch})
endforeach()
add_test(NAME test_screens_save_digest.display_size COMMAND test_screens_save_digest --gtest_color=no)
_bx_test_environment(env test_screens_save_digest.display_size)
set_tests_properties(test_screens_save_digest.display_size PROPERTIES LABELS "unit;gl;long"
  ENVIRONMENT "${env};GTEST_FILTER=SaveDigest.TheDisplaySizeDoesNotChangeTheCampaign" TIMEOUT 1500 COST 1500)
bx_whole_program_test(test_screens_save_digest.display_size)
bx_plain_frames(test_screens_save_digest test_screens_save_digest.opening_news test_screens_save_digest.plays_on
  test_screens_save_digest.population test_screens_save_digest.demographics test_screens_save_digest.wealth
  test_screens_save_digest.importance test_screens_save_digest.display_size)
