# The main in-game screen from its shipped pack at 1280x720 on the offscreen device: a whole frame
# of its window tree, and the main thread's timer event (action buttons, glows, edge scrolling).
bx_add_bench(NAME bench_main_screen
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MainScreenBench.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_main game_screens game_map_display game_map game_scene game_shell game_model
       -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer bx_test_support)

# The same screen over the real map display and the USA map, beside the map alone; GFXTHREAD=1 in
# the environment draws on the render thread (the map is read from the source tree's content).
bx_add_bench(NAME bench_main_screen_map
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MainScreenMapBench.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_main game_screens game_map_display game_map game_scene game_shell game_model
       -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer bx_test_support)
