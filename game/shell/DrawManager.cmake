# The game's draw manager draws through the renderer core and creates the game's vertex layouts.
target_link_libraries(game_shell PUBLIC engine_render engine_scene game_map)
