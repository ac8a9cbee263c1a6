# The game's popup manager over stand-in popup windows: the hold before the initial screens and
# while the movie or the loading screen shows, the message box over the current popup, the
# kinds that open over another, and the interview's TV-show payload.
bx_add_test(NAME test_game_popup_manager
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PopupManagerTest.cpp
  LIBS game_shell engine_ui
  LABELS unit)

# The root window's event rules with a stand-in shell, main screen and campaign world.
bx_add_test(NAME test_root_window_events
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RootWindowEventsTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/AIStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group engine_ui
  LABELS unit)

# The campaign users and ladder files, the lock starters and the statistic texts.
bx_add_test(NAME test_campaign_users
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CampaignUsersTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/AIStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  LABELS unit)
