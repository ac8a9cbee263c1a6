# The game room from its shipped pack and tables, its services recorded, driven by clicks.
bx_add_test(NAME test_online_game_room
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GameRoomTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_online_room game_shell game_model game_candidate -Wl,--end-group engine_ui
       engine_multiplayer
  LABELS unit)
# The room drawn offscreen (screenshots for review).
bx_add_test(NAME test_online_game_room_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GameRoomDrawTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/FrontEndContentStandIns.cpp
  LIBS -Wl,--start-group game_online_room game_shell game_model game_candidate -Wl,--end-group engine_ui
       engine_multiplayer engine_render engine_scene
  LABELS unit gl)
set_property(TEST test_online_game_room_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# Host and guest on two machines (two network namespaces the test makes): a private join refused
# and admitted, chat both ways, the kick.
bx_add_test(NAME test_online_room_link
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RoomLinkTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/DispatcherStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/OnlineStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  LABELS net threads)
# The whole program's flow around its network set-up, driven by input (linked as the program is):
# a guest whose host left runs its room alone to a single player's campaign, a quick start, a join
# whose host never answers.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::BX_PROGRAM_CURL)
  pkg_check_modules(BX_PROGRAM_CURL REQUIRED IMPORTED_TARGET libcurl)
endif()
bx_add_test(NAME test_online_program_flow
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ProgramFlowTest.cpp ${CMAKE_SOURCE_DIR}/tests/game/screens/ProgramDriver.cpp
  LIBS "$<TARGET_PROPERTY:ballotrix,LINK_LIBRARIES>"
  LABELS unit gl threads
  TIMEOUT 900)
bx_whole_program_test(test_online_program_flow)
# One program per process: each further road runs as a test of its own.
set_property(TEST test_online_program_flow APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=ProgramFlow.AGuestWhoseHostLeft*")
foreach(part IN ITEMS quick_start:ProgramFlow.AQuickStart* join_failed:ProgramFlow.AJoinOfAHost*)
  string(REPLACE ":" ";" part "${part}")
  list(GET part 0 suffix)
  list(GET part 1 filter)
  add_test(NAME test_online_program_flow.${suffix} COMMAND test_online_program_flow --gtest_color=no)
  _bx_test_environment(env test_online_program_flow.${suffix})
  set_tests_properties(test_online_program_flow.${suffix} PROPERTIES LABELS "unit;gl;threads"
    ENVIRONMENT "${env};GTEST_FILTER=${filter}" TIMEOUT 900)
  bx_whole_program_test(test_online_program_flow.${suffix})
endforeach()
# A whole program under the thread sanitizer holds gigabytes, as a threaded road does: each road
# counts as three processors there.
if(BX_SANITIZE_THREAD)
  set_tests_properties(test_online_program_flow test_online_program_flow.quick_start
    test_online_program_flow.join_failed PROPERTIES PROCESSORS 3)
endif()
