# The peer's costs: bit-stream writes and reads beside memcpy; unconnected ping round trips and
# out-of-band datagrams per second on loopback beside raw UDP.
bx_add_bench(NAME bench_raknet SOURCES RakNetBench.cpp LIBS platform_raknet)
