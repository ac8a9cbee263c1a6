# Candidate figures and rendered pictures with stand-ins for the candidate creator (and the
# shell's stand-ins the appearance data links against).
bx_add_test(NAME test_game_scene_candidate_graphics SOURCES CandidateGraphicsTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_scene game_candidate game_model game_shell engine_ui engine_render engine_scene
  -Wl,--end-group LABELS unit gl)
