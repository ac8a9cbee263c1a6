# Map animations: strips, their manager and the effect builders, with stand-ins for the shell's
# processes and the map's icon renderer.
bx_add_test(NAME test_game_scene_map_animations SOURCES MapAnimationTest.cpp
  LIBS game_scene engine_scene engine_render LABELS unit)
# Strip pixels on an offscreen device with the fixture sheets.
bx_add_test(NAME test_game_scene_map_animation_draw SOURCES MapAnimationDrawTest.cpp
  LIBS game_scene engine_scene engine_render LABELS unit gl)
# The strip sheets and frame numbers a mod can bring.
bx_add_fuzz(NAME fuzz_strip_sheet SOURCES StripSheetFuzz.cpp LIBS game_scene engine_scene engine_render
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/strip_sheet)
