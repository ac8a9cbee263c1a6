# The main in-game screen over a small campaign world (the map display's shell stand-ins); its chat
# goes between two engines on loopback.
bx_add_test(NAME test_screens_main_wnd
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MainScreenTest.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_main game_screens game_map_display game_map game_scene game_shell game_model
       -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit net threads)

# The main screen drawn offscreen from its shipped pack (a screenshot for review).
bx_add_test(NAME test_screens_main_wnd_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MainScreenDrawTest.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_main game_screens game_map_display game_map game_scene game_shell game_model
       -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit gl)
set_property(TEST test_screens_main_wnd_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")

# A view button of the main screen recolours the real map display's USA map, drawn offscreen.
bx_add_test(NAME test_screens_main_wnd_map
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MainScreenMapDrawTest.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_main game_screens game_map_display game_map game_scene game_shell game_model
       -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit gl threads)
set_property(TEST test_screens_main_wnd_map APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")

# The main screen driven by SDL mouse and key events through the shell's input and the game's
# root window, over the small campaign world of the action dialogs' tests.
bx_add_test(NAME test_screens_main_wnd_events
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MainScreenEventsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionDialogsFixture.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/game/shell/CBasicGameShellInput.cpp
          ${CMAKE_SOURCE_DIR}/game/shell/CBasicGameShellWindows.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_actions game_screens_lookup game_screens_main game_screens game_map_display game_map
       game_scene game_shell game_model -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit gl)
target_compile_definitions(test_screens_main_wnd_events PRIVATE BX_REAL_SHELL_INPUT=1)

# The in-game windows drawn by the game's draw manager with and without its render thread, and
# pressed with SDL mouse events through the shell's input.
bx_add_test(NAME test_in_game_windows_thread
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/InGameWindowsThreadTest.cpp
          ${CMAKE_SOURCE_DIR}/game/shell/CBasicGameShellInput.cpp
          ${CMAKE_SOURCE_DIR}/game/shell/CBasicGameShellWindows.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_main game_screens game_map_display game_map game_scene game_shell game_model
       -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit gl threads)
set_property(TEST test_in_game_windows_thread APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
