# Writing and reading game-message records.
bx_add_bench(NAME bench_game_messages
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GameMessagesBench.cpp
  LIBS game_shell)
