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
# What the campaign model reaches of this folder, compiled into game_model (game/content's
# Shell.cmake) and not into game_shell: the game-message records, their authority and senders, the
# game-flow services table, the map-icon manager's table and what stands on it, the computer
# opponent's hand-over, the game-flow processes the campaign starts and saves, the completion
# events of its requests, the set-up exchange and the achievements' platform. They call nothing
# of the windows; the shell installs what they ask of the windows, the map and the network.
set(BX_GAME_SHELL_MODEL_FILES
    "/(GameMessages|GameMessageAuthority|GameMessageSenders|GameFlowServices|GameSetupExchange|CompletionEvents|MapIconTarget|MapIconOperations|MapIconRegistry|MapIconOwnerLookup|MapIconQueries|MapIconSetups|AIMapAnswers|AIExecuteFuncProcess|CTurnIncrementProcess|CStartGameProcess|CStartGameWaitProcess|SavedProcesses|ScheduledProcesses|CPlaceInterviewProcess|CHideIconProcess|SteamPlatform)\\.cpp$")
