# The candidate set-up's editing pages (new candidate, issue platform) from their shipped packs.
bx_add_test(NAME test_screens_new_candidate
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NewCandidateTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupWindowStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_shell game_model game_candidate -Wl,--end-group bx_front_end_fixture
  LABELS unit)

bx_add_fuzz(NAME fuzz_new_candidate_file
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzNewCandidateFile.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupWindowStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_shell game_model game_candidate -Wl,--end-group bx_test_support engine_ui
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/newcandidatefiles)
