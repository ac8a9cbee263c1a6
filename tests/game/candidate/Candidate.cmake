# The candidate creator's appearance data: configurations, the catalogue and the manager's
# registries; stand-ins replace the shell, the unlockable tags and the resource manager.
bx_add_test(NAME test_game_candidate
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/CandidateFixture.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ConfigTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CatalogueTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ManagerTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/PackageTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/RegistrySaveTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ReceivedConfigTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/saves/SaveTestWorld.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_candidate game_model game_shell LABELS unit)
target_compile_definitions(test_game_candidate PRIVATE
  BX_CANDIDATE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")

bx_add_fuzz(NAME fuzz_candidate_data SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzCandidateData.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp LIBS game_candidate game_model game_shell
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/candidate_data)

bx_add_fuzz(NAME fuzz_candidate_package SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzCandidatePackage.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp LIBS game_candidate game_model game_shell
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/candidate_package)

bx_add_fuzz(NAME fuzz_candidate_registries SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzCandidateRegistries.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp LIBS game_candidate game_model game_shell
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/candidate_registries)
