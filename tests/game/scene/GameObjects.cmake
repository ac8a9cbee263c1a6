# The game-object manager, icon types, key re-binding and the message record.
bx_add_test(NAME test_game_scene_objects
  SOURCES GameObjectManagerTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SceneShellStandIns.cpp
  LIBS -Wl,--start-group game_scene game_shell game_model -Wl,--end-group LABELS unit)
