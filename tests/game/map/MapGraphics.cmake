# The basic effect and the map's graphics drawn offscreen by the game's draw manager, with and
# without the render thread, under the thread sanitizer too (there the state graphics take about half
# a minute, the effect a quarter and the map graphic about six on a loaded machine).
bx_add_test(NAME test_map_effect
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EffectManagerTest.cpp
  LIBS game_map game_shell engine_render engine_scene
  LABELS unit gl threads)
set_property(TEST test_map_effect APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
bx_add_test(NAME test_map_graphic
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapGraphicTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_map game_shell engine_render engine_scene
  LABELS unit gl threads TIMEOUT 900)
set_property(TEST test_map_graphic APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# Each case draws on its own device: the render thread's half runs beside the direct one.
bx_split_test(test_map_graphic threaded:*MapGraphicTest.*/Threaded)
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
