# Printing: printer list, jobs and pages over a spooler stand-in; the page drawn on an offscreen
# device; whole prints through a private cupsd read back with poppler's tools.
bx_add_test(NAME test_printing
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PrintingTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FakeSpooler.cpp
  LIBS -Wl,--start-group game_screens engine_ui engine_render engine_scene -Wl,--end-group
  LABELS unit)
bx_add_test(NAME test_printing_page
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PrintPageTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FakeSpooler.cpp
  LIBS -Wl,--start-group game_screens engine_ui engine_render engine_scene -Wl,--end-group
  LABELS unit gl)
bx_add_test(NAME test_printing_thread
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PrintThreadTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FakeSpooler.cpp
  LIBS -Wl,--start-group game_screens engine_ui engine_render engine_scene -Wl,--end-group
  LABELS unit gl threads)
set_property(TEST test_printing_thread APPEND PROPERTY ENVIRONMENT "LP_NUM_THREADS=0")
bx_add_test(NAME test_printing_cups
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PrintCupsTest.cpp ${CMAKE_SOURCE_DIR}/tests/platform/print/PrivateCups.cpp
  LIBS -Wl,--start-group game_screens engine_ui engine_render engine_scene -Wl,--end-group
  LABELS server gl)
# The page arithmetic alone (no device): built from its one source, so the fuzzing build stays small.
bx_add_fuzz(NAME fuzz_print_page
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzPrintPage.cpp ${CMAKE_SOURCE_DIR}/game/screens/PrintPageGeometry.cpp
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/print_page)
