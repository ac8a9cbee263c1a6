# The Steam platform object over the Steamworks stand-in.
bx_add_test(NAME test_steam_platform
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SteamPlatformTest.cpp
  LIBS game_shell
  LABELS unit)
