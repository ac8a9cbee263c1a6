# The records, senders, services tables and processes of game/shell that the campaign reaches
# (ProgramFiles.cmake names them) are compiled into the model, so that the model never calls up
# into game_shell: they need only the model, the engine and the platform. The senders hand records
# to the multiplayer engine and the achievements go to the Steamworks stand-in.
include(${CMAKE_SOURCE_DIR}/game/shell/ProgramFiles.cmake)
file(GLOB BX_GAME_MODEL_SHELL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/shell/*.cpp)
list(FILTER BX_GAME_MODEL_SHELL_SOURCES INCLUDE REGEX "${BX_GAME_SHELL_MODEL_FILES}")
target_sources(game_model PRIVATE ${BX_GAME_MODEL_SHELL_SOURCES})
target_link_libraries(game_model PUBLIC engine_multiplayer platform_steam)
