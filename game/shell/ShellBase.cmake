# The bottom of the game's layers: what every game library may ask of the application object
# (ProgramFiles.cmake names the sources). It links only the engine and the platform, so the
# libraries above it link it downward and the game program stays on top of them all.
file(GLOB BX_GAME_SHELL_BASE_ALL CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
set(BX_GAME_SHELL_BASE_SOURCES ${BX_GAME_SHELL_BASE_ALL})
list(FILTER BX_GAME_SHELL_BASE_SOURCES INCLUDE REGEX "${BX_GAME_SHELL_BASE_FILES}")
add_library(game_shell_base STATIC ${BX_GAME_SHELL_BASE_SOURCES})
set_target_properties(game_shell_base PROPERTIES LINKER_LANGUAGE CXX)
target_link_libraries(game_shell_base PUBLIC engine_ui engine_foundation platform_win32)
