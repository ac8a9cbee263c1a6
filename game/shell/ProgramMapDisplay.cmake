# The game program shows the campaign map through the map display, which reaches the program's
# own services and its missing-subsystem entries: the three are searched together.
target_link_libraries(game_program PUBLIC game_map_display)
target_link_libraries(ballotrix PRIVATE -Wl,--start-group game_map_display game_program
                      -Wl,--end-group)
