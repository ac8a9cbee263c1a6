# The look-up windows over a small campaign world (the world's and controller's stand-ins).
set(BX_LOOKUP_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp)
set(BX_LOOKUP_TEST_LIBS -Wl,--start-group game_screens_lookup game_screens game_shell game_model -Wl,--end-group engine_ui)
bx_add_test(NAME test_screens_tv_show
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TVShowPopupTest.cpp ${BX_LOOKUP_TEST_SOURCES}
  LIBS ${BX_LOOKUP_TEST_LIBS}
  LABELS unit)
bx_add_test(NAME test_screens_why
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WhyWndTest.cpp ${BX_LOOKUP_TEST_SOURCES}
  LIBS ${BX_LOOKUP_TEST_LIBS}
  LABELS unit)

# The state details window from its shipped pack (the map display's shell stand-ins).
bx_add_test(NAME test_screens_state_details
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StateDetailsTest.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_lookup game_screens_main game_screens game_map_display game_map game_scene game_shell
       game_model -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit)

# The look-up windows drawn offscreen from their shipped packs (screenshots for review).
bx_add_test(NAME test_screens_look_up_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LookUpDrawTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CampaignScreenDraw.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_lookup game_screens_main game_screens game_map_display game_map game_scene game_shell
       game_model -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit gl)
set_property(TEST test_screens_look_up_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")

# The assets window from its shipped packs over a real icon manager.
bx_add_test(NAME test_screens_asset_info
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/AssetInfoTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionWindowsNone.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_lookup game_screens_main game_screens game_map_display game_map game_scene game_shell
       game_model -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit)

# The candidate details from its shipped pack (the set-up's records and the campaign flag as the
# test sets them).
bx_add_test(NAME test_screens_candidate_details
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CandidateDetailsTest.cpp ${CMAKE_SOURCE_DIR}/tests/game/map/MapShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_screens_lookup game_screens_main game_screens_front game_screens game_map_display game_map game_scene game_shell
       game_model -Wl,--end-group engine_ui engine_render engine_scene engine_multiplayer
  LABELS unit)
