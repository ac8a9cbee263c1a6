# The Steam platform object talks to the Steamworks stand-in.
target_link_libraries(game_shell PUBLIC platform_steam)
