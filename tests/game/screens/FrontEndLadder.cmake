# The ladder panel and the ladder campaign screen from their shipped packs (drawn in
# test_screens_candidate_setup_draw).
bx_add_test(NAME test_screens_ladder
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LadderTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupWindowStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_shell game_model game_candidate -Wl,--end-group bx_front_end_fixture
  LABELS unit)

bx_add_fuzz(NAME fuzz_ladder_files
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzLadderFiles.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupWindowStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_shell game_model game_candidate -Wl,--end-group bx_test_support engine_ui
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/ladderfiles)
