# The peer's costs: bit-stream writes and reads beside memcpy; unconnected ping round trips and
# out-of-band datagrams per second on loopback beside raw UDP; connected reliable ordered traffic,
# round trips and connections per second beside raw UDP, at 0 and 10 % loss.
bx_add_bench(NAME bench_raknet SOURCES RakNetBench.cpp LIBS platform_raknet)
bx_add_bench(NAME bench_raknet_connections SOURCES ConnectionBench.cpp LIBS platform_raknet)
