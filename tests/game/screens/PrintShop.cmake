# The poster print shop: templates from data files through the content reader.
bx_add_test(NAME test_screens_print_shop_templates
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PrintShopTemplatesTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/AIStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_printshop game_model game_shell game_candidate -Wl,--end-group
  LABELS unit)
# The shipped templates' poster windows from their packs.
bx_add_test(NAME test_screens_print_shop_poster
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PrintShopPosterTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndCampaignStrings.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/AIStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_printshop game_screens_front game_shell game_model game_candidate -Wl,--end-group
       bx_front_end_fixture
  LABELS unit)
# Template files from mods: attribute handling, the size bound and the poster windows.
bx_add_fuzz(NAME fuzz_print_shop_templates
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzPrintShopTemplates.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndCampaignStrings.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/AIStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_printshop game_screens_front game_shell game_model game_candidate -Wl,--end-group
       bx_front_end_fixture
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/printshop_templates)
# The print shop screen: rows, selection, the slogan, Back.
bx_add_test(NAME test_screens_print_shop_screen
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PrintShopScreenTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupWindowStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_printshop game_screens_front game_shell game_model game_candidate -Wl,--end-group
       bx_front_end_fixture
  LABELS unit)
# The preview drawn on an offscreen device, and printed through a private cupsd.
bx_add_test(NAME test_screens_print_shop_preview
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PrintShopPreviewTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/platform/print/PrivateCups.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupWindowStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_printshop game_screens game_screens_front game_shell game_model game_candidate
       engine_ui engine_render engine_scene -Wl,--end-group bx_front_end_fixture
  LABELS server gl)
set_property(TEST test_screens_print_shop_preview APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# The print shop and the game's display: multisampling off in full screen while it is shown.
bx_add_test(NAME test_screens_print_shop_video
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PrintShopVideoTest.cpp ${CMAKE_SOURCE_DIR}/tests/game/shell/ShellStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/RootWindowStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/platform/print/PrivateCups.cpp
  LIBS -Wl,--start-group game_map_display game_program game_shell game_model game_candidate -Wl,--end-group
  LABELS unit gl threads server)
set_property(TEST test_screens_print_shop_video APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# The preview and printing with the render thread drawing the screen.
bx_add_test(NAME test_screens_print_shop_thread
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PrintShopThreadTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WorldSetupStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/platform/print/PrivateCups.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupWindowStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CandidateSetupActionStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_printshop game_screens game_screens_front game_shell game_model game_candidate
       engine_ui engine_render engine_scene -Wl,--end-group bx_front_end_fixture
  LABELS server gl threads)
set_property(TEST test_screens_print_shop_thread APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
