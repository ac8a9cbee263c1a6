# One frame of the game's popup manager with 40 queued requests.
bx_add_bench(NAME bench_popup_manager
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PopupManagerBench.cpp
  LIBS game_shell engine_ui)
