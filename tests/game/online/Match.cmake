# Two game programs play a match against each other, each driven by synthesised input through the
# front end's road driver (linked as the program itself is; its link libraries name its curl
# target, visible only where it is found).
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::BX_PROGRAM_CURL)
  pkg_check_modules(BX_PROGRAM_CURL REQUIRED IMPORTED_TARGET libcurl)
endif()
set(BX_MATCH_FRAME ${CMAKE_CURRENT_SOURCE_DIR}/match/MatchReferee.cpp ${CMAKE_CURRENT_SOURCE_DIR}/match/MatchPlayer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/match/StepPipe.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/match/MatchWorld.cpp ${CMAKE_CURRENT_SOURCE_DIR}/match/MatchSteps.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/screens/ProgramDriver.cpp ${CMAKE_SOURCE_DIR}/tests/game/screens/PlaythroughPlayer.cpp)
bx_add_test(NAME test_lan_match
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/match/LanMatchTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/match/StrangerPeer.cpp ${BX_MATCH_FRAME}
  LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>"
  LABELS net server gl threads
  TIMEOUT 1500)
bx_whole_program_test(test_lan_match)
# Each match runs two programs for minutes: the three matches run as tests of their own, side by
# side, each within its own time limit and home folder.
set_property(TEST test_lan_match APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=LanMatch.TheGuestJoins*")
foreach(part IN ITEMS guest_killed:LanMatch.TheHostGoesOn* guest_kicked:LanMatch.AKickedGuest*
                      stranger:LanMatch.AStrangerOnTheLink* bad_link:LanMatch.OverABadLink*)
  string(REPLACE ":" ";" part "${part}")
  list(GET part 0 suffix)
  list(GET part 1 filter)
  add_test(NAME test_lan_match.${suffix} COMMAND test_lan_match --gtest_color=no)
  _bx_test_environment(env test_lan_match.${suffix})
  set_tests_properties(test_lan_match.${suffix} PROPERTIES LABELS "net;server;gl"
    ENVIRONMENT "${env};GTEST_FILTER=${filter}" TIMEOUT 1500 COST 1500)
  bx_whole_program_test(test_lan_match.${suffix})
endforeach()
# The bad link's outage and resends run on the programs' own clocks: the match holds four of the
# stage's processors, so that a machine loaded far past its cores stretches its weeks no further.
set_tests_properties(test_lan_match.bad_link PROPERTIES PROCESSORS 4)
# The thread-sanitizer stage plays the whole match (every thread of both programs, the joining,
# the weeks, the end) but not its four other parts: they take the same threads' paths, and under
# the sanitizer each takes 8 to 16 minutes, which together would push the CI past its time limit.
# Each program of a match holds about 4 GB there, as a threaded road does: the match counts as
# four processors (a road as three), so that beside it an 8-core stage runs at most one road.
if(BX_SANITIZE_THREAD)
  set_tests_properties(test_lan_match PROPERTIES PROCESSORS 4)
endif()

# The long match: a whole campaign, its 41 weeks to the election, compared every week.
add_test(NAME test_lan_match.long COMMAND test_lan_match --gtest_color=no)
_bx_test_environment(env test_lan_match.long)
set_tests_properties(test_lan_match.long PROPERTIES LABELS "net;server;gl;long"
  ENVIRONMENT "${env};GTEST_FILTER=LanMatch.ALongMatch*" TIMEOUT 3600 COST 3600)
bx_whole_program_test(test_lan_match.long)

# The online match: the HTTPS test service on loopback, both players logging in to its lobby.
bx_add_test(NAME test_online_match
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/match/OnlineMatchTest.cpp ${BX_MATCH_FRAME}
  LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>" bx_test_web_service bx_test_support
  LABELS net server gl
  TIMEOUT 1500)
bx_whole_program_test(test_online_match)
# As the LAN matches: each part of its own, side by side, within its own time limit.
set_property(TEST test_online_match APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=OnlineMatch.BothLogIn*")
foreach(part IN ITEMS host_gone:OnlineMatch.AGuestJoiningAGoneHost* other_data:OnlineMatch.AGuestIsRefused*
                      login_refused:OnlineMatch.ARefusedLogin* private:OnlineMatch.APrivateGame*
                      nat:OnlineMatch.BehindTwoConeNats* bad_link:OnlineMatch.OverABadLink*)
  string(REPLACE ":" ";" part "${part}")
  list(GET part 0 suffix)
  list(GET part 1 filter)
  add_test(NAME test_online_match.${suffix} COMMAND test_online_match --gtest_color=no)
  _bx_test_environment(env test_online_match.${suffix})
  set_tests_properties(test_online_match.${suffix} PROPERTIES LABELS "net;server;gl"
    ENVIRONMENT "${env};GTEST_FILTER=${filter}" TIMEOUT 1500 COST 1500)
  bx_whole_program_test(test_online_match.${suffix})
endforeach()
# The whole online match and its other multi-minute parts stay out of the address-sanitizer stage:
# the LAN match plays the same campaign under it, and the lobby service and program-flow tests take
# the online start's paths.
set_property(TEST test_online_match test_online_match.host_gone test_online_match.private APPEND PROPERTY LABELS long)
target_compile_definitions(test_online_match PRIVATE BX_NAT_FACILITATOR="$<TARGET_FILE:nat-facilitator>")
add_dependencies(test_online_match nat-facilitator)
# The online match over the bad link plays the whole match for minutes, as the one on loopback.
set_property(TEST test_online_match.bad_link APPEND PROPERTY LABELS long)
# The thread-sanitizer stage takes the refused login and the guest refused for its other data (the
# library's and network threads through the login, the lobby and a refused join); the match's other
# parts take over four minutes each under it. Each counts as four processors there, as the LAN
# match does.
set_property(TEST test_online_match.login_refused test_online_match.other_data APPEND PROPERTY LABELS threads)
set_property(GLOBAL APPEND PROPERTY BX_TEST_TARGETS_threads test_online_match)
if(BX_SANITIZE_THREAD)
  set_tests_properties(test_online_match.login_refused test_online_match.other_data PROPERTIES PROCESSORS 4)
endif()
bx_plain_frames(test_lan_match test_lan_match.guest_killed test_lan_match.guest_kicked test_lan_match.stranger
  test_lan_match.bad_link test_lan_match.long test_online_match test_online_match.host_gone
  test_online_match.other_data test_online_match.login_refused test_online_match.private test_online_match.nat
  test_online_match.bad_link)
