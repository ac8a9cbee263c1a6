# Median latency of game info, login, create and join through the client beside bare libcurl
# on one kept connection, against the local test service.
bx_add_bench(NAME bench_client_service_latency SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ServiceLatencyBench.cpp
  ${PROJECT_SOURCE_DIR}/tests/client/core/ClientTestSupport.cpp LIBS bx_client_wired client_core bx_test_web_service)
target_include_directories(bench_client_service_latency PRIVATE ${PROJECT_SOURCE_DIR}/tests/client/core)
