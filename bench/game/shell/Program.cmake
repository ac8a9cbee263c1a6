# The game program: process start to the first presented frame, and an empty frame.
bx_add_bench(NAME bench_program
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ProgramBench.cpp
  LIBS -Wl,--start-group game_map_display game_program game_shell game_model game_candidate
       game_online game_online_social_instance game_online_social
       -Wl,--end-group)
target_compile_definitions(bench_program PRIVATE BX_BALLOTRIX_PATH="$<TARGET_FILE:ballotrix>"
                           BX_SOURCE_DIR_TEXT="${CMAKE_SOURCE_DIR}")
add_dependencies(bench_program ballotrix)
