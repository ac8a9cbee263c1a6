# Loading the whole default content set (data definitions, the USA map with its issues and
# traits, the scenarios with their endorsements and questions) through the real readers.
bx_add_bench(NAME bench_content_load
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ContentLoadBench.cpp
          ${CMAKE_SOURCE_DIR}/tests/content/DefaultContent.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/content/ContentStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/GameStandIns.cpp
          ${CMAKE_SOURCE_DIR}/tests/game/campaign/WorldStandIns.cpp
  LIBS game_model game_shell bx_test_support)
