# The game program's shell: input events, preferences, command line, folders, scheduled
# processes (stand-ins for the toolkit's root window and the online launch data).
bx_add_test(NAME test_shell_program
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ShellTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ShellStandIns.cpp ${CMAKE_CURRENT_SOURCE_DIR}/RootWindowStandIns.cpp
  LIBS -Wl,--start-group game_map_display game_program game_shell game_model game_candidate -Wl,--end-group
  LABELS unit gl threads)

# The program itself, run as a separate process.
bx_add_test(NAME test_program_run
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ProgramRunTest.cpp
  LIBS engine_foundation
  LABELS unit gl
  TIMEOUT 1500)
target_compile_definitions(test_program_run PRIVATE BX_BALLOTRIX_PATH="$<TARGET_FILE:ballotrix>")
add_dependencies(test_program_run ballotrix)
# Each case starts the program in an installation and home of its own: the window cases and the
# command line's run beside the plain starts (together over six minutes under the address sanitizer).
bx_split_test(test_program_run
  windows:ProgramRun.FullScreen*:ProgramRun.AWindow*:ProgramRun.AnAdapterIndex*
  command_line:ProgramRun.ASecondInstance*:ProgramRun.TheMapEditorOption*:ProgramRun.AnArgumentWithBlanks*:ProgramRun.WithoutTheMarkerFile*:ProgramRun.TheHashWord*)

bx_add_fuzz(NAME fuzz_shell_command_line
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzCommandLine.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ShellStandIns.cpp ${CMAKE_CURRENT_SOURCE_DIR}/RootWindowStandIns.cpp
  LIBS -Wl,--start-group game_map_display game_program game_shell game_model game_candidate -Wl,--end-group
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/commandline)

# The shell's main window and display on the offscreen driver.
bx_add_test(NAME test_shell_display
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ShellDisplayTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ShellStandIns.cpp ${CMAKE_CURRENT_SOURCE_DIR}/RootWindowStandIns.cpp
  LIBS -Wl,--start-group game_map_display game_program game_shell game_model game_candidate -Wl,--end-group
  LABELS unit gl)

bx_add_fuzz(NAME fuzz_shell_preferences
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzPreferences.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ShellStandIns.cpp ${CMAKE_CURRENT_SOURCE_DIR}/RootWindowStandIns.cpp
  LIBS -Wl,--start-group game_map_display game_program game_shell game_model game_candidate -Wl,--end-group
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/prefs)

# The program's locale under a player's locale with a decimal comma (built with localedef).
bx_add_test(NAME test_program_numeric_locale
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NumericLocaleTest.cpp
  LIBS engine_foundation
  LABELS unit)
