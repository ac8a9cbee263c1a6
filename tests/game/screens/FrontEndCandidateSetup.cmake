# The candidate set-up screen, its candidate list and statistics from their shipped packs.
bx_add_test(NAME test_screens_candidate_setup
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndCampaignStrings.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/AIStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_shell game_model game_candidate -Wl,--end-group bx_front_end_fixture
  LABELS unit)

bx_add_fuzz(NAME fuzz_candidate_setup_blocks
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzCandidateBlocks.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndCampaignStrings.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/AIStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_shell game_model game_candidate -Wl,--end-group bx_test_support engine_ui
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/candidateblocks)
