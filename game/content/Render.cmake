# The campaign's map objects and the candidates' materials hold textures of the renderer core's
# resource manager.
target_link_libraries(game_model PUBLIC engine_render)
