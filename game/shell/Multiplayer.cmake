# The game controller drives the multiplayer engine.
target_link_libraries(game_shell PUBLIC engine_multiplayer)
