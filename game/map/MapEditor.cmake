# The map editor (editor/): its view, side panel, file picker and graphic. Its own library, as
# it reaches the shell, the layouts and the campaign's generator, which game_map does not.
file(GLOB BX_GAME_MAP_EDITOR_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/editor/*.cpp)
add_library(game_map_editor STATIC ${BX_GAME_MAP_EDITOR_SOURCES})
target_link_libraries(game_map_editor PUBLIC game_map engine_ui engine_scene engine_render game_shell game_model
                      game_candidate_dialogs)
