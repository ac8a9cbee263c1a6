# The election results window over a 51-state map: opening it for the night, one refresh per
# decided state, one strategy refresh per flipped state.
bx_add_bench(NAME bench_screens_election_night
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ElectionNightBench.cpp ${CMAKE_SOURCE_DIR}/tests/game/screens/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_election game_screens_lookup game_screens_main game_screens game_map_display
       game_map game_scene game_shell game_model -Wl,--end-group bx_test_support engine_ui engine_render engine_scene
       engine_multiplayer)
target_compile_definitions(bench_screens_election_night PRIVATE BX_ELECTION_NIGHT_LINKED=1)
