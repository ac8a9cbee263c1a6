# The screens that close a campaign (end-of-game summary, exit poll) from their shipped packs and
# tables over a small campaign world.
set(BX_END_OF_CAMPAIGN_TEST_LIBS -Wl,--start-group game_screens_endofcampaign game_screens_spending game_screens_extras
    game_screens_front game_screens_main game_screens game_map_display game_map game_scene game_shell game_model
    -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer)
bx_add_test(NAME test_screens_end_game_summary
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EndGameSummaryTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS ${BX_END_OF_CAMPAIGN_TEST_LIBS}
  LABELS unit)
target_compile_definitions(test_screens_end_game_summary PRIVATE BX_END_OF_CAMPAIGN_LINKED=1)

# Drawn offscreen from their shipped packs (screenshots for review).
bx_add_test(NAME test_screens_end_of_campaign_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EndOfCampaignDrawTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CampaignScreenDraw.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS ${BX_END_OF_CAMPAIGN_TEST_LIBS}
  LABELS unit gl)
set_property(TEST test_screens_end_of_campaign_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
target_compile_definitions(test_screens_end_of_campaign_draw PRIVATE BX_END_OF_CAMPAIGN_LINKED=1)

bx_add_test(NAME test_screens_exit_poll
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ExitPollTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS ${BX_END_OF_CAMPAIGN_TEST_LIBS}
  LABELS unit)
target_compile_definitions(test_screens_exit_poll PRIVATE BX_END_OF_CAMPAIGN_LINKED=1)

# The program's own screens as the shell's start-up makes them (the shell's stand-ins).
bx_add_test(NAME test_screens_end_of_campaign_program
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EndOfCampaignProgramTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/ShellStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/shell/RootWindowStandIns.cpp
  LIBS -Wl,--start-group game_map_display game_program game_shell game_model game_candidate -Wl,--end-group
  LABELS unit gl)
