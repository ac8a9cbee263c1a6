# The HTTPS test service's own cost, so that client benchmarks can tell the library's from it.
bx_add_bench(NAME bench_tools_web_service SOURCES WebServiceBench.cpp LIBS bx_test_web_service)
