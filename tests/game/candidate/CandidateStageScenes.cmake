# The campaign's candidate scenes on the shipped art: the stage (modes, confetti, victory hops,
# speech sway) and the interview studio, with and without the render thread (also under TSan, where
# single-threaded llvmpipe takes minutes: hence the long time limit).
pkg_check_modules(BX_SNDFILE_STAGE_TEST REQUIRED IMPORTED_TARGET sndfile)
bx_add_test(NAME test_game_candidate_stage_scenes SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CandidateStageScenesTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SceneShellStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_candidate game_scene game_model game_shell engine_ui engine_render engine_scene
  -Wl,--end-group PkgConfig::BX_SNDFILE_STAGE_TEST LABELS unit gl threads TIMEOUT 900)
set_property(TEST test_game_candidate_stage_scenes APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# Each case builds its own scene on its own device: the pictures and the studio (each render path
# of it) run beside the stage's rules, as under the thread sanitizer together they take ten minutes.
bx_split_test(test_game_candidate_stage_scenes pictures:*StagePictures.*
  interview:*InterviewSceneTest.*/Direct interview_threaded:*InterviewSceneTest.*/Threaded)
