# The map icons without a device: kinds, records, the manager's look-ups, picking and selection;
# and a fuzz target of peer records through the manager.
set(BX_MAP_ICON_LIBS -Wl,--start-group game_map_display game_map game_scene game_shell game_model -Wl,--end-group
    engine_ui engine_render engine_scene)
set(BX_MAP_ICON_STAND_INS ${CMAKE_CURRENT_SOURCE_DIR}/MapIconStandIns.cpp ${CMAKE_CURRENT_SOURCE_DIR}/MapShellStandIns.cpp
    ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp)
bx_add_test(NAME test_map_icons
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapIconsTest.cpp ${BX_MAP_ICON_STAND_INS}
  LIBS ${BX_MAP_ICON_LIBS}
  LABELS unit)
bx_add_fuzz(NAME fuzz_map_icons SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzMapIcons.cpp ${BX_MAP_ICON_STAND_INS}
  LIBS ${BX_MAP_ICON_LIBS} bx_test_support
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/map_icons)
# The manager's tasks with and without the render thread (also under TSan).
bx_add_test(NAME test_map_icon_threads
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapIconThreadTest.cpp ${BX_MAP_ICON_STAND_INS}
  LIBS ${BX_MAP_ICON_LIBS}
  LABELS unit gl threads)
set_property(TEST test_map_icon_threads APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# Icon-only mode's thumbnails rendered from a campaign, with and without the render thread.
bx_add_test(NAME test_map_icon_thumbnails
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapIconThumbnailsTest.cpp ${BX_MAP_ICON_STAND_INS}
  LIBS ${BX_MAP_ICON_LIBS}
  LABELS unit gl threads TIMEOUT 900)
set_property(TEST test_map_icon_thumbnails APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
# A saved campaign loaded again gets its ads', activists' and agents' icons back.
bx_add_test(NAME test_map_icon_restore
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapIconRestoreTest.cpp ${CMAKE_SOURCE_DIR}/tests/game/saves/SaveTestWorld.cpp
          ${BX_MAP_ICON_STAND_INS}
  LIBS ${BX_MAP_ICON_LIBS}
  LABELS unit)
