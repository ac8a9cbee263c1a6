# The spending dialogs (political capital, special interests) from their shipped packs over a small
# campaign world (the map display's shell stand-ins).
set(BX_SPENDING_TEST_LIBS -Wl,--start-group game_screens_spending game_screens_main game_screens game_map_display game_map
    game_scene game_shell game_model -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer)
bx_add_test(NAME test_screens_spending
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SpendingTest.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS ${BX_SPENDING_TEST_LIBS}
  LABELS unit)

# The spending dialogs drawn offscreen from their shipped packs (screenshots for review).
bx_add_test(NAME test_screens_spending_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SpendingDrawTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CampaignScreenDraw.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS ${BX_SPENDING_TEST_LIBS}
  LABELS unit gl)
set_property(TEST test_screens_spending_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")

# The newspaper from its shipped pack and texts.
bx_add_test(NAME test_screens_newspaper
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NewspaperTest.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS ${BX_SPENDING_TEST_LIBS}
  LABELS unit)

# The news archive on its own and inside a whole saved game (the golden file included).
bx_add_test(NAME test_screens_news_archive
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NewsArchiveTest.cpp ${CMAKE_SOURCE_DIR}/game/screens/CNewsArchive.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/saves/SaveTestWorld.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_candidate game_model game_shell
  LABELS unit)

# The news window from its shipped packs over a small campaign world.
bx_add_test(NAME test_screens_news_window
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NewsWndTest.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS ${BX_SPENDING_TEST_LIBS}
  LABELS unit)
