# Campaign flow: new campaign set-up, the week pass, the election, news and ticker texts. The
# campaign's election sends its record through the shell's senders, so the shell and the model
# are linked as one group.
bx_add_test(NAME test_flow
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FlowCampaignTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FlowNewsTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/FlowFixture.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FlowStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  LABELS unit)

# The turn clock itself and a whole campaign driven by it through the game messages (the
# campaign tests above use the clock's stand-in).
bx_add_test(NAME test_flow_clock
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FlowClockTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FlowIntegrationTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/FlowClockStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/FlowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  LABELS unit)

# The campaign's candidate stage, taken at the start and let go at the end of each campaign.
target_sources(test_flow PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/FlowStageSceneTest.cpp)
