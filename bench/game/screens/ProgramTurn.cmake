# The program itself on a started campaign, driven as the whole-program tests drive it: frames of
# the main screen and of the screens opened from it, the End Week turn and a quick save's load.
# Linked as the program is (its link libraries name its curl target, visible only where found).
if(TARGET ballotrix)
  find_package(PkgConfig REQUIRED)
  if(NOT TARGET PkgConfig::BX_PROGRAM_CURL)
    pkg_check_modules(BX_PROGRAM_CURL REQUIRED IMPORTED_TARGET libcurl)
  endif()
  bx_add_bench(NAME bench_program_turn
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ProgramTurnBench.cpp ${CMAKE_SOURCE_DIR}/tests/game/screens/PlaythroughPlayer.cpp
            ${CMAKE_SOURCE_DIR}/tests/game/screens/ProgramDriver.cpp
    LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>" bx_test_support GTest::gmock GTest::gtest)
endif()
