# The shipped candidate art: every model loads through the model reader without a warning, the
# catalogue and every configuration through the appearance-data readers, every named file and
# frame exists.
bx_add_test(NAME test_game_candidate_art
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CandidateFixture.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CandidateArtTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/saves/SaveTestWorld.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_candidate game_model game_shell engine_scene LABELS unit)
# The same models through a hierarchy load on an offscreen device.
bx_add_test(NAME test_game_candidate_art_hierarchy
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CandidateArtHierarchyTest.cpp LIBS engine_scene LABELS unit gl)
