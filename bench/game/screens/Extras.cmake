# Entering a high score (with the file written back) and filling the tutorial browser.
bx_add_bench(NAME bench_screens_extras
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ExtrasBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/FrontEndCampaignStrings.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/AIStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_extras game_screens_front game_shell game_model game_candidate -Wl,--end-group
       bx_test_support)
