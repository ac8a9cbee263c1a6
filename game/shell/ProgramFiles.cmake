# Which sources of this folder belong to the game program rather than to game_shell: the
# application object (CBasicGameShell*, CBXShell*), its start-up parts, the program entry, and
# the processes that play map animations (they use the game's scene, which links game_shell).
# Tests link game_shell with their own stand-ins for these names.
set(BX_GAME_PROGRAM_FILES
    "/(CBasicGameShell[A-Za-z]*|CBXShell[A-Za-z]*|Preferences|SystemCheck|ShellFactory|ShellEntry|CAnimationProcess|CProjectileBitStripAnimationProcess)\\.cpp$")
# What the libraries below the program reach of the application object (game_shell_base,
# ShellBase.cmake): its construction and folders, the global accessors of the shell, the string
# tables and the preferences, and the shell's answers that need nothing above the engine. Each
# accessor is a file of its own, so that a test's stand-in for one never meets a copy pulled in
# with another. Neither the program nor game_shell compiles these.
set(BX_GAME_SHELL_BASE_FILES
    "/(CBasicGameShell|CBasicGameShellCursor|CBXShellCandidatesFolder|CBXShellIconOnlyMode|CBXShellUserFiles|GameShellAccess|BXShellAccess|StringTablesAccess|PreferencesAccess|MainWindowHandle|HideGameWindows)\\.cpp$")
