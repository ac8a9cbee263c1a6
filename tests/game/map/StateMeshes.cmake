# A state's slab built from its outline, as vertex tables (also on the shipped map).
bx_add_test(NAME test_state_mesh_build
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StateMeshBuildTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_map game_model LABELS unit)
