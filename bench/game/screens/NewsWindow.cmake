# Opening the news window over a 41-week campaign's archive: every week listed, and one week.
bx_add_bench(NAME bench_screens_news_window
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NewsWindowBench.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_spending game_screens_main game_screens game_map_display game_map game_scene
       game_shell game_model -Wl,--end-group bx_test_support engine_ui engine_render engine_scene engine_multiplayer)
