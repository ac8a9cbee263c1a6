# The options screen and the save and load screen from their shipped packs, over the stand-in
# campaign, a real preferences file and a real save folder.
set(BX_OPTIONS_TEST_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/OptionsFixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/MainMenuActionStandIns.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp)
bx_add_test(NAME test_screens_options
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OptionsTest.cpp ${BX_OPTIONS_TEST_SOURCES}
          ${CMAKE_CURRENT_SOURCE_DIR}/MainMenuBridgeStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_model game_shell -Wl,--end-group bx_front_end_fixture
  LABELS unit)
# The in-game menu's way out of an online game is checked against a bridge that records its calls.
target_compile_definitions(test_screens_options PRIVATE BX_RECORDING_BRIDGE)
bx_add_test(NAME test_screens_save_load
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SaveLoadTest.cpp ${BX_OPTIONS_TEST_SOURCES}
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/saves/SaveTestWorld.cpp
  LIBS -Wl,--start-group game_screens_front game_model game_shell -Wl,--end-group bx_front_end_fixture
  LABELS unit threads)
# Both screens drawn offscreen, with and without the render thread (screenshots for review).
bx_add_test(NAME test_screens_options_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OptionsDrawTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/MainMenuActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_model game_shell engine_ui engine_render engine_scene -Wl,--end-group
       bx_front_end_fixture
  LABELS unit gl threads)
set_property(TEST test_screens_options_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# The real message box answers here: the window stand-ins leave theirs out.
foreach(target test_screens_options test_screens_save_load test_screens_options_draw)
  target_compile_definitions(${target} PRIVATE BX_REAL_MESSAGE_BOX)
endforeach()
