# The crash handler: a child process crashes on purpose and its report is read back.
bx_add_test(NAME test_dbghelp SOURCES DbgHelpTest.cpp LIBS platform_dbghelp LABELS unit)
