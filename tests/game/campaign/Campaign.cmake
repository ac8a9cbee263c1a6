# The content half's test stand-ins (shell folders, preferences, unlockable tags, candidate
# registry) serve here too: game_model's candidate files call them. The campaign's end of game
# and its game messages reach the shell and the online-service bridge (WorldStandIns.cpp).
bx_add_test(NAME test_game_campaign
  SOURCES VoterModelTest.cpp PlayerTest.cpp WorldTest.cpp GameTest.cpp CandidateTest.cpp GameStandIns.cpp
          WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_model game_shell
  LABELS unit threads)
