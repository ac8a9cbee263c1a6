# The game room from its shipped pack and tables, its services recorded, driven by clicks.
bx_add_test(NAME test_online_game_room
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GameRoomTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_online_room game_shell game_model game_candidate -Wl,--end-group engine_ui
       engine_multiplayer
  LABELS unit)
# The room drawn offscreen (screenshots for review).
bx_add_test(NAME test_online_game_room_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GameRoomDrawTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/ControllerStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/screens/FrontEndContentStandIns.cpp
  LIBS -Wl,--start-group game_online_room game_shell game_model game_candidate -Wl,--end-group engine_ui
       engine_multiplayer engine_render engine_scene
  LABELS unit gl)
set_property(TEST test_online_game_room_draw APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# Host and guest on two machines (two network namespaces the test makes): a private join refused
# and admitted, chat both ways, the kick.
bx_add_test(NAME test_online_room_link
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RoomLinkTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/DispatcherStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/OnlineStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/shell/WindowStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  LABELS net threads)
