# Refreshing the saved looks window over 500 looks; opening the colour picker with 40 swatches.
bx_add_bench(NAME bench_creator_dialogs
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CreatorDialogsBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/WorldSetupStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/MainMenuActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/MainMenuBridgeStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_candidate_dialogs game_screens_front game_screens game_model game_shell game_candidate
       -Wl,--end-group bx_test_support)
target_compile_definitions(bench_creator_dialogs PRIVATE BX_REAL_MESSAGE_BOX BX_RECORDING_BRIDGE)
