# The shipped default content (content/): everything loads through the real readers without a
# load error, the names the campaign looks up are there, and the data checksum is the recorded
# one. The content and campaign tests' stand-ins replace the shell, the campaign's unlockables,
# the candidate creator and what the world reaches of the shell and the online service.
bx_add_test(NAME test_content_data
  SOURCES ContentDataTest.cpp DefaultContent.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_model game_shell LABELS unit)

bx_add_test(NAME test_content_checksum SOURCES ContentChecksumTest.cpp LIBS engine_foundation LABELS unit)

bx_add_test(NAME test_content_elements SOURCES ContentElementsTest.cpp LIBS engine_foundation LABELS unit)
