# Printing's costs on an offscreen device: a 1024 x 768 window copied onto a Letter page at the
# printing layer's resolution, and the page turned into the DIB a printer receives.
bx_add_bench(NAME bench_printing
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PrintingBench.cpp ${CMAKE_SOURCE_DIR}/tests/game/screens/FakeSpooler.cpp
  LIBS game_screens engine_scene bx_test_support)
