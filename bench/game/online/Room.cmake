# One drawn frame of the game room with two players and chat lines, offscreen.
bx_add_bench(NAME bench_online_game_room_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GameRoomDrawBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/FrontEndContentStandIns.cpp
  LIBS -Wl,--start-group game_online_room game_shell game_model game_candidate -Wl,--end-group engine_ui
       engine_multiplayer engine_render engine_scene bx_test_support)
