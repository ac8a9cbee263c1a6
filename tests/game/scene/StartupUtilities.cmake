# The movie popup request and the completion of the candidate definitions.
bx_add_test(NAME test_game_scene_startup SOURCES StartupUtilitiesTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_scene game_candidate game_model game_shell engine_ui engine_render engine_scene
  -Wl,--end-group LABELS unit)
