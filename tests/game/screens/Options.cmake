# The options screen and the save and load screen from their shipped packs, over the stand-in
# campaign, a real preferences file and a real save folder.
set(BX_OPTIONS_TEST_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/OptionsFixture.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/OptionsStandIns.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/MainMenuActionStandIns.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp)
bx_add_test(NAME test_screens_options
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OptionsTest.cpp ${BX_OPTIONS_TEST_SOURCES}
  LIBS -Wl,--start-group game_screens_front game_model game_shell -Wl,--end-group bx_front_end_fixture
  LABELS unit)
bx_add_test(NAME test_screens_save_load
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SaveLoadTest.cpp ${BX_OPTIONS_TEST_SOURCES}
  LIBS -Wl,--start-group game_screens_front game_model game_shell -Wl,--end-group bx_front_end_fixture
  LABELS unit)
