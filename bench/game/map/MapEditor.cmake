# The map editor over the USA map: a mouse move with every snap on, and an editor frame with all
# 51 meshes and outlines at 1280x720 (run with SDL_VIDEODRIVER=offscreen).
bx_add_bench(NAME bench_map_editor
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapEditorBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/EditorShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_map_editor game_map game_shell game_model engine_ui engine_render engine_scene bx_test_support)
