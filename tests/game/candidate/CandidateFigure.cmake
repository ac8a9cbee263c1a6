# The three-dimensional candidate on small fixture models and shipped configurations: geometry,
# head turn and spring, batches, picking, hostile values and pixels with and without the render
# thread.
bx_add_test(NAME test_game_candidate_figure SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CandidateFigureTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FigureShellStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_candidate game_scene game_model game_shell engine_ui engine_render engine_scene
  -Wl,--end-group LABELS unit gl threads)
set_property(TEST test_game_candidate_figure APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0"
  "GTEST_FILTER=-Rendering/ShippedFigureTest.*")
# The shipped configurations draw every material of every part: the longest cases, one entry per
# drawing mode so that each stays within its own time limit under a sanitizer.
foreach(mode Direct Threaded)
  string(TOLOWER ${mode} lower)
  add_test(NAME test_game_candidate_figure.shipped_${lower} COMMAND test_game_candidate_figure --gtest_color=no)
  _bx_test_environment(env test_game_candidate_figure.shipped_${lower})
  set_tests_properties(test_game_candidate_figure.shipped_${lower} PROPERTIES LABELS "unit;gl" TIMEOUT 300
    ENVIRONMENT "${env};LP_NUM_THREADS=0;GTEST_FILTER=Rendering/ShippedFigureTest.*/${mode}")
endforeach()
# Drawing on the render thread against the main thread's changes (also under TSan).
bx_add_test(NAME test_game_candidate_figure_threads SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CandidateFigureRaceTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FigureShellStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS -Wl,--start-group game_candidate game_scene game_model game_shell engine_ui engine_render engine_scene
  -Wl,--end-group LABELS unit gl threads)
set_property(TEST test_game_candidate_figure_threads APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
