# The facilitator availability check's readers; a fuzz target feeds them random packets.
bx_add_test(NAME test_client_availability_check
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/AvailabilityCheckTest.cpp
  LIBS bx_client_wired client_multiplayer
  LABELS net threads)
bx_add_fuzz(NAME fuzz_client_availability_answers
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzAvailabilityAnswers.cpp
  LIBS bx_client_wired client_multiplayer
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/availability_answers)
