# The state graphics and the map graphic are scene nodes drawn with the basic effect; the state
# render node reads the campaign world's state map.
target_link_libraries(game_map PUBLIC engine_scene game_model)
