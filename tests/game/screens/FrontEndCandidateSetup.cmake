# The candidate set-up screen, its candidate list and statistics from their shipped packs.
bx_add_test(NAME test_screens_candidate_setup
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupWindowStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_shell game_model game_candidate -Wl,--end-group bx_front_end_fixture
  LABELS unit)

bx_add_fuzz(NAME fuzz_candidate_setup_blocks
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzCandidateBlocks.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupWindowStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_shell game_model game_candidate -Wl,--end-group bx_test_support engine_ui
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/candidateblocks)

# The screen drawn offscreen in each role (screenshots for review).
bx_add_test(NAME test_screens_candidate_setup_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupDrawTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupWindowStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_shell game_model game_candidate engine_ui engine_render engine_scene
       -Wl,--end-group bx_test_support
  LABELS unit gl)
set_property(TEST test_screens_candidate_setup_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
