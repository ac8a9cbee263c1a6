# The Steamworks stand-in: the user's store across restarts and damage, statistics, the clock
# and the overlay.
bx_add_test(NAME test_platform_steam
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SteamApiTest.cpp
  LIBS platform_steam
  LABELS unit)

bx_add_fuzz(NAME fuzz_steam_stats
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzStatsStore.cpp
  LIBS platform_steam
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/statsstore)
