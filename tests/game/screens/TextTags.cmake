# Text tags and number formats (compiled into the campaign model, which they read).
bx_add_test(NAME test_text_tags
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TextTagsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/NumberFormatTest.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/FlowStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS -Wl,--start-group game_shell game_model -Wl,--end-group
  LABELS unit)
