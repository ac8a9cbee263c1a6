# The overlay's connection list against the tests' recording module.
if(TARGET bx_overlay_full)
  bx_add_bench(NAME bench_client_connection_list
    SOURCES ConnectionListBench.cpp ${CMAKE_SOURCE_DIR}/tests/client/multiplayer/PlayerExportStandIns.cpp
    LIBS bx_client_wired client_multiplayer bx_overlay_full)
  target_include_directories(bench_client_connection_list PRIVATE ${CMAKE_SOURCE_DIR}/tests/client/multiplayer)
endif()
