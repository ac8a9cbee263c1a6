# The game-flow processes: the start wait and the start (with the windows and the map display
# answered by the test), the restore delay, the interface lock and the completion trigger.
bx_add_test(NAME test_game_flow_processes
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GameFlowTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/AIStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  LABELS unit threads)
