# The candidate scenes offscreen: a victory frame of the stage under its three confetti effects, a
# frame of the studio with candidate and host, a frame of the creator's set, and close-up pictures
# warm and cold. Its own main: the scenes come from the candidate tests' fixture.
bx_add_bench(NAME bench_game_candidate_stage_scenes
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CandidateStageSceneBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/candidate/SceneShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_candidate game_scene game_model game_shell engine_ui engine_render engine_scene
  -Wl,--end-group bx_test_support GTest::gtest)
