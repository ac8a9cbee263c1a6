# The game program shows the campaign map through the map display.
target_link_libraries(game_program PUBLIC game_map_display)
