# Candidate pictures from the render tasks (thumbnails in every pose, avatars, the snapshot task)
# and the shared candidate scenes with the creator's backdrop, drawn with and without the render
# thread (also under TSan).
bx_add_test(NAME test_game_candidate_pictures SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CandidatePicturesTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FigureShellStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_candidate game_scene game_model game_shell engine_ui engine_render engine_scene
  -Wl,--end-group LABELS unit gl threads)
set_property(TEST test_game_candidate_pictures APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
bx_add_test(NAME test_game_candidate_scenes SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CandidateScenesTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SceneShellStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_candidate game_scene game_model game_shell engine_ui engine_render engine_scene
  -Wl,--end-group LABELS unit gl threads TIMEOUT 900)
set_property(TEST test_game_candidate_scenes APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# The creator's backdrop view (picking, knocking, zoom stops) over the shipped backdrop.
bx_add_test(NAME test_creator_editor_view SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EditorViewWindowTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SceneShellStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp ${CMAKE_CURRENT_SOURCE_DIR}/EditorDrawStandIns.cpp
  LIBS -Wl,--start-group game_candidate_dialogs game_candidate game_scene game_model game_shell engine_ui engine_render
  engine_scene -Wl,--end-group LABELS unit gl threads TIMEOUT 900)
set_property(TEST test_creator_editor_view APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
