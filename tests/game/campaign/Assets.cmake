# The world's asset list: rows from the dispatcher's icon records, the ad deletion, the owner and
# texts of a row, and the keyboard's walk over the rows (AssetsStandIns.cpp stands in for the map).
bx_add_test(NAME test_assets
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/AssetsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/AssetsStandIns.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/GameStandIns.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  LABELS unit)
