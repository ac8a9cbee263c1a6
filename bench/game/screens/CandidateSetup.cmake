# The candidate set-up's candidate list and statistics refreshes.
bx_add_bench(NAME bench_candidate_setup
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupBench.cpp ${CMAKE_SOURCE_DIR}/tests/game/screens/WorldSetupStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CandidateSetupWindowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_shell game_model game_candidate -Wl,--end-group bx_test_support engine_ui)
