# The ad dialog's opening, warm and cold, and one ad-type switch.
bx_add_bench(NAME bench_screens_action_dialogs
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ActionDialogsBench.cpp ${CMAKE_SOURCE_DIR}/tests/game/screens/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_actions game_screens_lookup game_screens_main game_screens game_map_display game_map
       game_scene game_shell game_model -Wl,--end-group bx_test_support engine_ui engine_render engine_scene
       engine_multiplayer)
target_compile_definitions(bench_screens_action_dialogs PRIVATE BX_ACTION_DIALOGS_LINKED=1)

# Each action dialog from the main screen's button to the first frame that draws it, warm and cold,
# on the offscreen device; GFXTHREAD=1 in the environment draws on the render thread.
bx_add_bench(NAME bench_screens_action_dialogs_frame
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ActionDialogsFrameBench.cpp ${CMAKE_SOURCE_DIR}/tests/game/screens/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_actions game_screens_lookup game_screens_main game_screens game_map_display game_map
       game_scene game_shell game_model -Wl,--end-group bx_test_support engine_ui engine_render engine_scene
       engine_multiplayer)
target_compile_definitions(bench_screens_action_dialogs_frame PRIVATE BX_ACTION_DIALOGS_LINKED=1)
