# Social posting: the game's HTTP clients against the test service (plain HTTP and HTTPS), the
# social-network client on synthetic ticks, and the fuzz target of its reply readers.
bx_add_test(NAME test_game_online_http
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GameHttpClientsTest.cpp
  LIBS game_online_social bx_test_web_service
  LABELS server)
bx_add_fuzz(NAME fuzz_social_replies
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzSocialReplies.cpp
  LIBS game_online_social_replies
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/social_replies)
bx_add_test(NAME test_game_online_social_client
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FacebookClientTest.cpp
  LIBS game_online_social bx_test_web_service
  LABELS server threads)
# The posting and notice windows from their layout packs and the shipped string tables.
bx_add_test(NAME test_game_online_social_windows
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SocialWindowsTest.cpp
  LIBS game_online_social_windows bx_test_web_service
  LABELS server threads)
# The snapshot's save task on an offscreen device.
bx_add_test(NAME test_game_online_social_save
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SaveSnapshotTaskTest.cpp ${CMAKE_SOURCE_DIR}/tests/engine/render/HierarchyStandIns.cpp
  LIBS game_online_social_windows engine_render engine_scene engine_ui
  LABELS unit gl)
# The posting and notice windows drawn offscreen: the snapshot's place and each state's look.
bx_add_test(NAME test_game_online_social_draw
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SocialWindowsDrawTest.cpp
  LIBS game_online_social_windows engine_render engine_scene engine_ui
  LABELS unit gl)
# The snapshot's textures and its capture chain on an offscreen device.
bx_add_test(NAME test_game_online_social_snapshot
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SnapshotTexturesTest.cpp ${CMAKE_SOURCE_DIR}/tests/engine/render/HierarchyStandIns.cpp
  LIBS game_online_social_windows engine_render engine_scene engine_ui
  LABELS unit gl)
