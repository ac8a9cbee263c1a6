# A frame of the whole USA map at 1280x720 through the map graphic beside the same vertices drawn
# straight through the device layer, and building the slabs of all 51 states (run with
# SDL_VIDEODRIVER=offscreen, from anywhere: the map is read from the source tree's content).
bx_add_bench(NAME bench_map_graphic
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapGraphicBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_map game_shell engine_render engine_scene bx_test_support)
target_compile_definitions(bench_map_graphic PRIVATE BX_SOURCE_TREE="${CMAKE_SOURCE_DIR}")
