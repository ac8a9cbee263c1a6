# The save and load screen's refresh over 500 saves and the options screen's first build.
bx_add_bench(NAME bench_options_screens
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OptionsBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/WorldSetupStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/MainMenuActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_model game_shell -Wl,--end-group bx_test_support)
target_compile_definitions(bench_options_screens PRIVATE BX_REAL_MESSAGE_BOX)
