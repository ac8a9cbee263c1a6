# The plugins' costs: a database update and query round trip beside one reliable message of the
# same bytes; the table serializer beside memcpy; messages per second with the packet logger on
# and off; the time to punch through each pair of NATs in the namespace lab (root only).
bx_add_bench(NAME bench_raknet_plugins SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PluginBench.cpp LIBS platform_raknet)
