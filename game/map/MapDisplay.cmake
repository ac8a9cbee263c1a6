# The map display's windows: the edge-scroll strips are toolkit windows in game_map; the map
# display itself (display/) is its own library, as it reaches the campaign, the game's scene
# and the shell, which link game_map.
target_link_libraries(game_map PUBLIC engine_ui)
file(GLOB BX_GAME_MAP_DISPLAY_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/display/*.cpp)
add_library(game_map_display STATIC ${BX_GAME_MAP_DISPLAY_SOURCES})
target_link_libraries(game_map_display PUBLIC game_map engine_ui engine_scene engine_render game_scene game_shell game_model)
