# The lobby's rows: a listing of 500 games, made and reused, and each sort.
bx_add_bench(NAME bench_online_lobby
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LobbyBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/WorldSetupStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CandidateSetupWindowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_online_lobby game_screens_front game_shell game_model game_candidate -Wl,--end-group
       engine_multiplayer engine_ui bx_test_support)
target_compile_definitions(bench_online_lobby PRIVATE BX_REAL_LOBBY)
# One drawn frame of the lobby with 500 rows, offscreen.
bx_add_bench(NAME bench_online_lobby_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LobbyDrawBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/WorldSetupStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CandidateSetupWindowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/FrontEndContentStandIns.cpp
  LIBS -Wl,--start-group game_online_lobby game_screens_front game_shell game_model game_candidate -Wl,--end-group
       engine_multiplayer engine_ui engine_render bx_test_support)
target_compile_definitions(bench_online_lobby_draw PRIVATE BX_REAL_LOBBY)
