# The NAT table's player row; a fuzz target fills rows from random cells.
bx_add_test(NAME test_client_nat_row
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NATDataHelperTest.cpp
  LIBS bx_client_wired client_multiplayer
  LABELS unit)
bx_add_fuzz(NAME fuzz_client_nat_row
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzNATDataHelper.cpp
  LIBS bx_client_wired client_multiplayer
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/nat_row)
