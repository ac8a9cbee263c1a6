# The game's draw manager on an offscreen device, with and without the render thread (also under
# TSan).
bx_add_test(NAME test_game_draw_manager
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/BXDrawManagerTest.cpp
  LIBS game_shell engine_render engine_scene
  LABELS unit gl threads)
set_property(TEST test_game_draw_manager APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
