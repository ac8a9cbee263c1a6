# The shipped "USA" map read through the game's content readers: map list, map, states, figures,
# neighbours, outlines and anchor points.
bx_add_test(NAME test_map_content
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapContentTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_model LABELS unit)
