# The popup kinds' table over recording screens, with the campaign world's action modes.
set(BX_CAMPAIGN_TESTS ${CMAKE_SOURCE_DIR}/tests/game/campaign)
bx_add_test(NAME test_popup_kinds
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PopupKindsTest.cpp
          ${BX_CAMPAIGN_TESTS}/ActionModeStandIns.cpp ${BX_CAMPAIGN_TESTS}/ActionModeWindowStandIns.cpp
          ${BX_CAMPAIGN_TESTS}/GameStandIns.cpp ${BX_CAMPAIGN_TESTS}/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_model game_shell engine_ui
  LABELS unit)

# The dispatcher's chat lines in the balloons.
bx_add_test(NAME test_dispatcher_screens
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DispatcherScreensTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/DispatcherStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/OnlineStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
  LIBS -Wl,--start-group game_screens game_shell game_model -Wl,--end-group
  LABELS unit)
