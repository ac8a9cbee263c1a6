# The election night windows from their shipped packs and tables over a small campaign world.
set(BX_ELECTION_NIGHT_TEST_LIBS -Wl,--start-group game_screens_election game_screens_lookup game_screens_main game_screens
    game_map_display game_map game_scene game_shell game_model -Wl,--end-group engine_ui engine_render engine_scene
    engine_multiplayer)
bx_add_test(NAME test_screens_election_results
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ElectionResultsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionDialogsFixture.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp ${CMAKE_SOURCE_DIR}/game/screens/ActionWindows.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS ${BX_ELECTION_NIGHT_TEST_LIBS}
  LABELS unit)
target_compile_definitions(test_screens_election_results PRIVATE BX_ELECTION_NIGHT_LINKED=1)

# Drawn offscreen from the shipped pack (screenshots for review).
bx_add_test(NAME test_screens_election_night_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ElectionNightDrawTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CampaignScreenDraw.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS ${BX_ELECTION_NIGHT_TEST_LIBS}
  LABELS unit gl)
target_compile_definitions(test_screens_election_night_draw PRIVATE BX_ELECTION_NIGHT_LINKED=1)
set_property(TEST test_screens_election_night_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")

# The interview window over a small world with one forum (requests through a guest's route).
bx_add_test(NAME test_screens_interview
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/InterviewTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionDialogsFixture.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS ${BX_ELECTION_NIGHT_TEST_LIBS}
  LABELS unit)
target_compile_definitions(test_screens_interview PRIVATE BX_ELECTION_NIGHT_LINKED=1)

# The interview window's asked counts inside a whole saved game (the golden file included).
bx_add_test(NAME test_screens_interview_save
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/InterviewSaveTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/saves/SaveTestWorld.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS ${BX_ELECTION_NIGHT_TEST_LIBS} game_candidate
  LABELS unit)
target_compile_definitions(test_screens_interview_save PRIVATE BX_ELECTION_NIGHT_LINKED=1)

# The interview's saved asked counts and a peer's question block.
bx_add_fuzz(NAME fuzz_interview_blocks
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzInterviewBlocks.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS ${BX_ELECTION_NIGHT_TEST_LIBS} bx_test_support
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/interview_blocks)
target_compile_definitions(fuzz_interview_blocks PRIVATE BX_ELECTION_NIGHT_LINKED=1)

# Election night played through the presenter's chain of shell processes.
bx_add_test(NAME test_screens_election_night
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ElectionNightChainTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionDialogsFixture.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS ${BX_ELECTION_NIGHT_TEST_LIBS}
  LABELS unit)
target_compile_definitions(test_screens_election_night PRIVATE BX_ELECTION_NIGHT_LINKED=1)
