# Issues, state outlines and polygon routines, state files, maps, the state map and scenarios; the
# campaign's stand-ins serve because the issue and state models reach the world.
bx_add_test(NAME test_game_content_maps
  SOURCES PolygonTest.cpp MapsTest.cpp ScenarioTest.cpp ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_model game_shell LABELS unit)

bx_add_fuzz(NAME fuzz_content_maps SOURCES FuzzContentMaps.cpp ContentStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp LIBS game_model game_shell
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/content_maps)
