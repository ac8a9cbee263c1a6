# The content half's test stand-ins (shell folders, preferences, unlockable tags, candidate
# registry) serve here too: game_model's candidate files call them.
bx_add_test(NAME test_game_campaign
  SOURCES VoterModelTest.cpp PlayerTest.cpp WorldTest.cpp GameTest.cpp CandidateTest.cpp GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_model
  LABELS unit threads)
