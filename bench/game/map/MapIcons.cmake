# The map icon manager without a device: picking among many icons, adding and removing them, and
# the nearest-activist look-up.
bx_add_bench(NAME bench_map_icons
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapIconsBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapIconStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_map_display game_map game_scene game_shell game_model -Wl,--end-group
       engine_ui engine_render engine_scene bx_test_support)
# Icon-only mode's full thumbnail rebuild on the offscreen device (run with SDL_VIDEODRIVER=offscreen).
bx_add_bench(NAME bench_map_icon_thumbnails
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapIconThumbnailsBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapIconStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_map_display game_map game_scene game_candidate game_shell game_model -Wl,--end-group
       engine_ui engine_render engine_scene bx_test_support)
# A 1280x720 frame of the USA map with 0 and 200 flat icons on the offscreen device (run with
# SDL_VIDEODRIVER=offscreen).
bx_add_bench(NAME bench_map_icon_frame
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapIconFrameBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapIconStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_map_display game_map game_scene game_shell game_model -Wl,--end-group
       engine_ui engine_render engine_scene bx_test_support)
