# Campaign actions: ads, speeches, fund-raisers, interview answers, structures, activists,
# tallies, issue impact and map colours on a small hand-made campaign. The actions ask for their
# own deletions through the shell's request builders, so the shell and the model link as one group.
bx_add_test(NAME test_actions
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ActionsFixture.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionsAdsTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ActionsCampaignTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionsActivistsTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ActionsMapTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ActionsSeatingTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ActionsStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  LABELS unit)

# The unlockable tags with the real table (the content stand-ins bring their own).
bx_add_test(NAME test_actions_unlocks
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ActionsUnlockTest.cpp
  LIBS game_model
  LABELS unit)
