# The high scores, credits, tutorial browser and help pad from their shipped packs, over the
# front-end fixture, with the stand-in shell's private folders.
set(BX_EXTRAS_TEST_STANDINS
  ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndCampaignStrings.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/AIStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp)
set(BX_EXTRAS_TEST_LIBS
  -Wl,--start-group game_screens_extras game_screens_front game_shell game_model game_candidate -Wl,--end-group
  bx_front_end_fixture)
foreach(name IN ITEMS HighScores Credits Tutorials HelpPad)
  string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" lower "${name}")
  string(TOLOWER "${lower}" lower)
  bx_add_test(NAME test_screens_${lower}
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${name}Test.cpp ${BX_EXTRAS_TEST_STANDINS}
    LIBS ${BX_EXTRAS_TEST_LIBS}
    LABELS unit)
endforeach()
# Every pack, control, key, picture, movie and sound the extras name is shipped.
bx_add_test(NAME test_screens_extras_content
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ExtrasContentTest.cpp ${BX_EXTRAS_TEST_STANDINS}
  LIBS ${BX_EXTRAS_TEST_LIBS}
  LABELS unit)
# Hand-edited high-score files and tutorial data from mods.
bx_add_fuzz(NAME fuzz_high_scores
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzHighScores.cpp ${BX_EXTRAS_TEST_STANDINS}
  LIBS ${BX_EXTRAS_TEST_LIBS}
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/highscores)
bx_add_fuzz(NAME fuzz_tutorial_entries
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzTutorialEntries.cpp ${BX_EXTRAS_TEST_STANDINS}
  LIBS ${BX_EXTRAS_TEST_LIBS}
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/tutorials)
# The four drawn offscreen, with and without the render thread (screenshots for review).
bx_add_test(NAME test_screens_extras_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ExtrasDrawTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndCampaignStrings.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/AIStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/FrontEndContentStandIns.cpp
  LIBS -Wl,--start-group game_screens_extras game_screens_front game_model game_shell game_candidate engine_ui engine_render
       engine_scene -Wl,--end-group
  LABELS unit gl threads)
set_property(TEST test_screens_extras_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
