# The front end's screens from their shipped packs and string tables, over the game's popup
# manager with a show-by-kind stand-in.
# Object files, so its show-by-kind stand-in is linked ahead of the game's own table.
add_library(bx_front_end_fixture OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndFixture.cpp)
target_link_libraries(bx_front_end_fixture PUBLIC game_shell engine_ui bx_test_support GTest::gtest)
bx_add_test(NAME test_screens_message_box
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MessageBoxTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndStrings.cpp
  LIBS game_screens_front bx_front_end_fixture
  LABELS unit)
bx_add_test(NAME test_screens_loading
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LoadingWndTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndCampaignStrings.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/AIStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_shell game_model game_candidate -Wl,--end-group bx_front_end_fixture
  LABELS unit)
bx_add_test(NAME test_screens_world_setup
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ActionModeWindowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_model game_shell -Wl,--end-group bx_front_end_fixture
  LABELS unit)
bx_add_test(NAME test_screens_main_menu
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MainMenuTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/MainMenuActionStandIns.cpp ${CMAKE_CURRENT_SOURCE_DIR}/MainMenuBridgeStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_model game_shell -Wl,--end-group bx_front_end_fixture
  LABELS unit)
target_compile_definitions(test_screens_main_menu PRIVATE BX_RECORDING_BRIDGE)
# The four screens drawn offscreen, with and without the render thread (screenshots for review).
bx_add_test(NAME test_screens_front_end_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndDrawTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/MainMenuActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndWindowStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_model game_shell engine_ui engine_render engine_scene -Wl,--end-group
       bx_front_end_fixture
  LABELS unit gl threads)
set_property(TEST test_screens_front_end_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# A host's world-setup messages through a guest's receipt to the world setup screen.
bx_add_fuzz(NAME fuzz_gamemsg_world_setup
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzWorldSetupReceipt.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ActionModeWindowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_front game_model game_shell -Wl,--end-group bx_test_support engine_ui
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gamemsg_world_setup)
# The front end's sounds through the sound manager's catalogue of the shipped content.
bx_add_test(NAME test_screens_front_end_sounds
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndSoundsTest.cpp
  LIBS engine_foundation bx_test_support
  LABELS unit)
# The title menu reaches the load and save screen, which brings the real message box along.
target_compile_definitions(test_screens_main_menu PRIVATE BX_REAL_MESSAGE_BOX)

# Every button of the shipped full-screen layouts on the display, at the smallest and shorter, wider displays.
bx_add_test(NAME test_screens_layouts_fit
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ScreenLayoutsFitTest.cpp
  LIBS engine_ui engine_render engine_scene bx_test_support LABELS unit)
