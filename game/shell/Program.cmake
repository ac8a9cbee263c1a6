# The game program: game_program holds the shell and its start-up; ballotrix is the executable.
file(GLOB BX_GAME_PROGRAM_ALL CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
set(BX_GAME_PROGRAM_SOURCES ${BX_GAME_PROGRAM_ALL})
list(FILTER BX_GAME_PROGRAM_SOURCES INCLUDE REGEX "${BX_GAME_PROGRAM_FILES}")
list(FILTER BX_GAME_PROGRAM_SOURCES EXCLUDE REGEX "/ShellEntry\\.cpp$")
list(FILTER BX_GAME_PROGRAM_SOURCES EXCLUDE REGEX "${BX_GAME_SHELL_BASE_FILES}")

add_library(game_program STATIC ${BX_GAME_PROGRAM_SOURCES})
set_target_properties(game_program PROPERTIES LINKER_LANGUAGE CXX)
target_link_libraries(game_program PUBLIC game_scene game_shell game_model game_candidate game_shell_base engine_ui engine_render engine_foundation
                      platform_d3d9 platform_win32)

add_executable(ballotrix ${CMAKE_CURRENT_SOURCE_DIR}/ShellEntry.cpp)
target_link_libraries(ballotrix PRIVATE -Wl,--start-group game_program game_shell game_model
                      game_candidate -Wl,--end-group platform_http)
