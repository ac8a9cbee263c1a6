# Two game programs play a match against each other, each driven by synthesised input through the
# front end's road driver (linked as the program itself is; its link libraries name its curl
# target, visible only where it is found).
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::BX_PROGRAM_CURL)
  pkg_check_modules(BX_PROGRAM_CURL REQUIRED IMPORTED_TARGET libcurl)
endif()
set(BX_MATCH_FRAME ${CMAKE_CURRENT_SOURCE_DIR}/match/MatchReferee.cpp ${CMAKE_CURRENT_SOURCE_DIR}/match/MatchPlayer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/match/MatchWorld.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/screens/ProgramDriver.cpp)
bx_add_test(NAME test_lan_match
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/match/LanMatchTest.cpp ${BX_MATCH_FRAME}
  LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>"
  LABELS net server gl
  TIMEOUT 1500)
bx_whole_program_test(test_lan_match)
