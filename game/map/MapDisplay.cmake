# The map display's windows (the edge-scroll strips) are toolkit windows.
target_link_libraries(game_map PUBLIC engine_ui)
