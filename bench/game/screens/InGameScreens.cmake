# The news ticker's frame and the popup manager's show by kind.
bx_add_bench(NAME bench_in_game_screens
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/InGameScreensBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/AIStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens game_shell game_model -Wl,--end-group engine_ui)
