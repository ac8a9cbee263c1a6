# Which sources of this folder belong to the game program rather than to game_shell: the
# application object (CBasicGameShell*, CBXShell*), its start-up parts, the program entry, and
# the processes that play map animations (they use the game's scene, which links game_shell).
# Tests link game_shell with their own stand-ins for these names.
set(BX_GAME_PROGRAM_FILES
    "/(CBasicGameShell[A-Za-z]*|CBXShell[A-Za-z]*|Preferences|SystemCheck|ShellFactory|ShellEntry|CAnimationProcess|CProjectileBitStripAnimationProcess)\\.cpp$")
