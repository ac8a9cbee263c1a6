# The content readers: walker, factories, candidates and the candidate file list, questions,
# forums, endorsements and file lists; stand-ins replace the shell, the campaign's unlockable
# tags and the candidate creator.
bx_add_test(NAME test_game_content
  SOURCES ContentStandIns.cpp WalkerTest.cpp CandidateTest.cpp CandidateFileListTest.cpp
          QuestionsTest.cpp EndorsementsTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_model game_shell LABELS unit)

bx_add_fuzz(NAME fuzz_content_readers SOURCES FuzzContentReaders.cpp ContentStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp LIBS game_model game_shell
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/content_readers)
