# The engine's costs: game data (109) through the engine beside the same bytes through the bare
# peer, throughput and round trip; a packet pass of 1,000 queued packets; rebuilding a game list
# of 100 rows.
bx_add_bench(NAME bench_multiplayer_engine SOURCES MultiplayerEngineBench.cpp LIBS engine_multiplayer)
