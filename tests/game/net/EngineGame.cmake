# Host and guest of a network game as two processes over the real engine and lossy UDP.
bx_add_test(NAME test_game_net_engine
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EngineGameTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SocketEngine.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/DispatcherStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/OnlineStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  LABELS net threads)
