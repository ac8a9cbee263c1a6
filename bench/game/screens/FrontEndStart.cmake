# The program's start to the title menu: to its first presented frame with a cold and a warm
# shader cache, and to all five milestone buttons enabled.
if(TARGET ballotrix)
  bx_add_bench(NAME bench_front_end_start SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndStartBench.cpp)
  target_compile_definitions(bench_front_end_start PRIVATE BX_BALLOTRIX_PATH="$<TARGET_FILE:ballotrix>"
                             BX_SOURCE_DIR_TEXT="${CMAKE_SOURCE_DIR}")
  add_dependencies(bench_front_end_start ballotrix)
endif()
