# The program's MAPEDITOR start shows the map editor, which reaches the program's own services:
# the three are searched together.
target_link_libraries(game_program PUBLIC game_map_editor)
target_link_libraries(ballotrix PRIVATE -Wl,--start-group game_map_editor game_program
                      -Wl,--end-group)
