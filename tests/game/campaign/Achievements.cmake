# Achievements: the end-of-game rules over campaign outcomes worked out by hand, awarded through
# the Steam platform object and the Steamworks stand-in; the online lists through a recording
# service, and the program's service against a stand-in bridge.
bx_add_test(NAME test_achievements
  SOURCES AchievementsTest.cpp GameStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/game/online/OnlineAchievementService.cpp
  LIBS game_model game_shell
  LABELS unit)
