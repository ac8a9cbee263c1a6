# The in-game screens' shared pieces and payloads.
set(BX_SCREEN_STAND_INS ${CMAKE_SOURCE_DIR}/tests/game/campaign/AIStandIns.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp)
bx_add_test(NAME test_screen_pattern
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ScreenPatternTest.cpp ${BX_SCREEN_STAND_INS}
  LIBS -Wl,--start-group game_screens game_shell game_model -Wl,--end-group engine_ui
  LABELS unit)

# The news ticker's texts and window.
bx_add_test(NAME test_news_ticker
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TickerTest.cpp
  LIBS game_screens engine_ui
  LABELS unit)

# The chat balloons.
bx_add_test(NAME test_chat_balloons
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ChatBalloonTest.cpp ${BX_SCREEN_STAND_INS}
  LIBS -Wl,--start-group game_screens game_shell game_model -Wl,--end-group engine_ui
  LABELS unit)

# The activist announcement and cards over a small campaign world.
bx_add_test(NAME test_activist_announcement
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ActivistAnnouncementTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/engine/ui/PackBuilder.cpp
  LIBS -Wl,--start-group game_screens game_shell game_model -Wl,--end-group engine_ui PkgConfig::BX_MINIZIP_UI
  LABELS unit)

bx_add_fuzz(NAME fuzz_screen_peer_texts
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzPeerTexts.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens game_shell game_model -Wl,--end-group engine_ui
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/peertexts)

# The colour picker's swatch rows.
bx_add_test(NAME test_color_select_entry
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ColorSelectEntryTest.cpp
  LIBS game_screens engine_ui
  LABELS unit)

# Every pack, control, key, picture and sound of the announcement, cards, balloons and colour
# rows is shipped, and the windows bind from the shipped packs.
bx_add_test(NAME test_in_game_content
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/InGameContentTest.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens game_map_display game_map game_scene game_shell game_model -Wl,--end-group
       engine_ui engine_render engine_scene bx_test_support
  LABELS unit)
