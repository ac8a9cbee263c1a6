# The game-object manager, icon types, key re-binding and the message record.
bx_add_test(NAME test_game_scene_objects
  SOURCES GameObjectManagerTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SceneShellStandIns.cpp
  LIBS -Wl,--start-group game_scene game_shell game_model -Wl,--end-group LABELS unit)
# 600 game objects through the manager, with and without the render thread, in both instancing modes.
bx_add_test(NAME test_game_scene_object_grid
  SOURCES GameObjectGridTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SceneShellStandIns.cpp
  LIBS -Wl,--start-group game_scene game_shell game_model -Wl,--end-group engine_render engine_scene engine_ui
  LABELS unit gl threads)
set_property(TEST test_game_scene_object_grid APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
