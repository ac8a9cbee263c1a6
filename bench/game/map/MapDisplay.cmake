# The map display's frame-tree building and state picking (the map is read from the source tree).
bx_add_bench(NAME bench_map_display
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapDisplayBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_map game_model bx_test_support)
