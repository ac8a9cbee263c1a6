# The connection ladder, the packet handler and the processes in one process, each case run on
# the manager's client thread; a fuzz target for the packet handler.
add_library(bx_client_thread_session STATIC ${CMAKE_CURRENT_SOURCE_DIR}/ClientThreadSession.cpp)
target_link_libraries(bx_client_thread_session PUBLIC client_multiplayer)
target_include_directories(bx_client_thread_session PUBLIC ${CMAKE_SOURCE_DIR})

bx_add_test(NAME test_client_connection_ladder
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ConnectionLadderTest.cpp
  LIBS bx_client_thread_session bx_client_wired client_multiplayer bx_test_support
  LABELS net threads)

bx_add_fuzz(NAME fuzz_client_connection_packets
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzConnectionPackets.cpp
  LIBS bx_client_thread_session bx_client_wired client_multiplayer
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/connection_packets)
