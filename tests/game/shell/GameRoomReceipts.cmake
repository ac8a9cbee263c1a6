# What the game's receipt hands the game room, and what it refuses.
bx_add_test(NAME test_game_room_receipts
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GameRoomReceiptsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/DispatcherStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/OnlineStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  LABELS unit)
