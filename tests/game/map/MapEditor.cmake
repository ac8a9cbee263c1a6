# The map editor: its graphic drawn offscreen at 1280x720 with and without the render thread.
bx_add_test(NAME test_map_editor_graphic
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapEditorGraphicTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/EditorShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_map_editor game_map game_shell engine_render engine_scene
  LABELS unit gl threads)
set_property(TEST test_map_editor_graphic APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# The editor's view: routines, tracing, meshes, terrain, anchors and keys, drawn offscreen.
bx_add_test(NAME test_map_editor
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapEditorTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/EditorShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_map_editor game_map game_shell engine_ui engine_render engine_scene
  LABELS unit gl threads)
set_property(TEST test_map_editor APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# The editor's screen from its layout packs and string table, and the whole road over the USA map.
bx_add_test(NAME test_map_editor_panel
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapEditorPanelTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/EditorShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_map_editor game_map game_shell game_model engine_ui engine_render engine_scene
  LABELS unit gl threads)
set_property(TEST test_map_editor_panel APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# Tracing, snapping and undo over outlines and input from the fuzzer, without a device.
bx_add_fuzz(NAME fuzz_map_editor_trace
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzMapEditorTrace.cpp ${CMAKE_CURRENT_SOURCE_DIR}/EditorShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_map_editor game_map game_shell game_model engine_ui engine_render engine_scene bx_test_support
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/editor_trace)
# The editor as the program's MAPEDITOR start shows it, driven by SDL events through the shell's
# window and the root window's rules, with a screenshot of each view.
bx_add_test(NAME test_map_editor_shell
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapEditorShellTest.cpp ${CMAKE_SOURCE_DIR}/tests/game/shell/ShellStandIns.cpp
  LIBS -Wl,--start-group game_map_editor game_map_display game_program game_shell game_model
       game_candidate -Wl,--end-group
  LABELS unit gl threads)
set_property(TEST test_map_editor_shell APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
