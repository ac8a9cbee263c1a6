# The basic effect and the map's graphics drawn offscreen by the game's draw manager, with and
# without the render thread. The state graphics run under the thread sanitizer too (about half a
# minute there); the effect and map graphic tests have not been run there yet.
bx_add_test(NAME test_map_effect
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EffectManagerTest.cpp
  LIBS game_map game_shell engine_render engine_scene
  LABELS unit gl)
set_property(TEST test_map_effect APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
bx_add_test(NAME test_map_graphic
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapGraphicTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_map game_shell engine_render engine_scene
  LABELS unit gl TIMEOUT 900)
set_property(TEST test_map_graphic APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
bx_add_test(NAME test_state_graphics
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StateGraphicsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_map game_shell engine_render engine_scene
  LABELS unit gl threads)
set_property(TEST test_state_graphics APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# The state's mesh record between the game thread's colours and the render thread's graphics.
bx_add_test(NAME test_state_mesh_handover
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StateMeshHandOverTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_map game_shell engine_render engine_scene
  LABELS unit threads)
