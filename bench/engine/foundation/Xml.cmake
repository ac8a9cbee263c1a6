bx_add_bench(NAME bench_xml SOURCES XmlBench.cpp LIBS engine_foundation)
