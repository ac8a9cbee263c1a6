# The online-services bridge: launch data, the game-specific data document and lobby rows, the
# remembered login.
bx_add_test(NAME test_online_bridge_data
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LaunchDataTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/GameSpecificDataTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/RememberedLoginTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/OldBridgeStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_online game_model game_shell
  LABELS unit)

bx_add_fuzz(NAME fuzz_game_specific_data
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzGameSpecificData.cpp ${CMAKE_CURRENT_SOURCE_DIR}/OldBridgeStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_online game_model game_shell
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/game_specific_data)
