# The print shop's preview: one slogan keystroke's refresh of a 1024 x 768 poster, beside the
# first refresh of a template (its poster window made from its pack).
bx_add_bench(NAME bench_print_shop
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PrintShopBench.cpp ${CMAKE_SOURCE_DIR}/tests/game/screens/WorldSetupStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CandidateSetupWindowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/FrontEndContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_printshop game_screens game_screens_front game_shell game_model game_candidate
       engine_ui engine_render engine_scene -Wl,--end-group bx_test_support)
