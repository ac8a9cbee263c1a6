# The news archive of a 121-week campaign: saved, read back and listed by week.
bx_add_bench(NAME bench_screens_news_archive
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NewsArchiveBench.cpp ${CMAKE_SOURCE_DIR}/game/screens/CNewsArchive.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
  LIBS game_candidate game_model game_shell)
