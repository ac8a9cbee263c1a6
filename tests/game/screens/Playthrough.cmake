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

# The first weeks played by mouse: each action through its dialog, checked by its effect.
bx_add_test(NAME test_screens_playthrough_first_weeks
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PlaythroughFirstWeeksTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/PlaythroughPlayer.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ProgramDriver.cpp
  LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>"
  LABELS unit gl
  TIMEOUT 1500)
bx_whole_program_test(test_screens_playthrough_first_weeks)
