# The action dialogs from their shipped packs and tables over a small campaign world.
bx_add_test(NAME test_screens_create_ad
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CreateAdTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionDialogsFixture.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_actions game_screens_lookup game_screens_main game_screens game_map_display game_map
       game_scene game_shell game_model -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit)
target_compile_definitions(test_screens_create_ad PRIVATE BX_ACTION_DIALOGS_LINKED=1)
bx_add_test(NAME test_screens_campaign
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CampaignTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionDialogsFixture.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_actions game_screens_lookup game_screens_main game_screens game_map_display game_map
       game_scene game_shell game_model -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit)
target_compile_definitions(test_screens_campaign PRIVATE BX_ACTION_DIALOGS_LINKED=1)
bx_add_test(NAME test_screens_headquarters
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/HeadquartersTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionDialogsFixture.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_actions game_screens_lookup game_screens_main game_screens game_map_display game_map
       game_scene game_shell game_model -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit)
target_compile_definitions(test_screens_headquarters PRIVATE BX_ACTION_DIALOGS_LINKED=1)
bx_add_test(NAME test_screens_build_headquarters
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/BuildHeadquartersTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionDialogsFixture.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_actions game_screens_lookup game_screens_main game_screens game_map_display game_map
       game_scene game_shell game_model -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit)
target_compile_definitions(test_screens_build_headquarters PRIVATE BX_ACTION_DIALOGS_LINKED=1)
bx_add_test(NAME test_screens_fund_raising
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FundRaisingTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionDialogsFixture.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_actions game_screens_lookup game_screens_main game_screens game_map_display game_map
       game_scene game_shell game_model -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit)
target_compile_definitions(test_screens_fund_raising PRIVATE BX_ACTION_DIALOGS_LINKED=1)

# The action dialogs drawn offscreen from their shipped packs (screenshots for review).
bx_add_test(NAME test_screens_action_dialogs_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ActionDialogsDrawTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CampaignScreenDraw.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_actions game_screens_lookup game_screens_main game_screens game_map_display game_map
       game_scene game_shell game_model -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit gl)
set_property(TEST test_screens_action_dialogs_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
target_compile_definitions(test_screens_action_dialogs_draw PRIVATE BX_ACTION_DIALOGS_LINKED=1)

# The action dialogs opened from the main screen's buttons by SDL events through the Windows layer,
# the shell's input handler and the popup queue, and closed by the program's table of action windows.
bx_add_test(NAME test_screens_action_dialogs_open
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ActionDialogsOpenTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionDialogsFixture.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp ${CMAKE_SOURCE_DIR}/game/screens/ActionWindows.cpp
          ${CMAKE_SOURCE_DIR}/game/shell/CBasicGameShellInput.cpp
          ${CMAKE_SOURCE_DIR}/game/shell/CBasicGameShellWindows.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_actions game_screens_lookup game_screens_main game_screens game_map_display game_map
       game_scene game_shell game_model -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit gl)
target_compile_definitions(test_screens_action_dialogs_open PRIVATE BX_ACTION_DIALOGS_LINKED=1 BX_REAL_SHELL_INPUT=1)
