# The map icons without a device: kinds, records, the manager's look-ups, picking and selection.
bx_add_test(NAME test_map_icons
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapIconsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_map_display game_map game_scene game_shell game_model -Wl,--end-group engine_ui
       engine_render engine_scene
  LABELS unit)
