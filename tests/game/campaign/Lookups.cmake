# The world's scenario lookups, weighted strength comparison and game objects, with recording
# stand-ins for the scene, the map display, the resource manager and the shell's icon-only switch.
bx_add_test(NAME test_world_lookups
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LookupsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/LookupsStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/GameStandIns.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  LABELS unit)
