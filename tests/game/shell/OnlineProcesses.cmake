# The processes that carry the online bridge's results to the main thread: joining a host,
# the connection after NAT traversal, the lobby's listing (real engines on loopback).
bx_add_test(NAME test_online_processes
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OnlineProcessesTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/OnlineProcessStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/DispatcherStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  LABELS unit threads)
