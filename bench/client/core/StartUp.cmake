# From a new client to logged in against the local test service, beside its exchanges alone;
# the version text reader and the newest-slot choice.
bx_add_bench(NAME bench_client_startup SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StartUpBench.cpp LIBS bx_client_wired client_core bx_test_web_service)
