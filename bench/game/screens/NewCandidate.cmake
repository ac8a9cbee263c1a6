# The candidate set-up's editing pages on the shipped map: a trait slider change and the issue
# platform's rebuild.
bx_add_bench(NAME bench_new_candidate
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NewCandidateBench.cpp ${CMAKE_SOURCE_DIR}/tests/game/screens/WorldSetupStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CandidateSetupWindowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_shell game_model game_candidate -Wl,--end-group bx_test_support engine_ui)
