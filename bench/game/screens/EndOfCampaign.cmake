# The exit poll's fill over a map of 51 states and 30 issues, after the election and as the
# campaign's projection.
bx_add_bench(NAME bench_screens_exit_poll
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ExitPollBench.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/ActionWindowsNone.cpp
  LIBS -Wl,--start-group game_screens_endofcampaign game_screens_spending game_screens_main game_screens
       game_map_display game_map game_scene game_shell game_model -Wl,--end-group bx_test_support engine_ui engine_render
       engine_scene engine_multiplayer)
target_compile_definitions(bench_screens_exit_poll PRIVATE BX_END_OF_CAMPAIGN_LINKED=1)
