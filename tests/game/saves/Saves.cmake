# Saved games: stream records, the campaign's records and the save-game file manager.
bx_add_test(NAME test_game_saves
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SaveRecordsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SaveWorldTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/SaveManagerTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SaveTestWorld.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/SaveStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_shell game_model game_shell
  LABELS unit)

bx_add_fuzz(NAME fuzz_savegame
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzSaveGame.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SaveTestWorld.cpp
          ${CMAKE_SOURCE_DIR}/game/screens/CNewsArchive.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/SaveStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_shell game_model game_shell
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/savegame)
