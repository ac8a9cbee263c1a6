# Scenes of 1, 6 and 24 candidate figures updated and drawn offscreen, outlines off and on (run with
# SDL_VIDEODRIVER=offscreen).
bx_add_bench(NAME bench_game_candidate_figure
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CandidateFigureBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/candidate/FigureShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_candidate game_scene game_model game_shell engine_ui engine_render engine_scene
  -Wl,--end-group bx_test_support)
