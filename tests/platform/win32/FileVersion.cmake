# File version information of PE files, and its fuzz target (seeds: a versioned PE and a text).
bx_add_test(NAME test_win32_fileversion SOURCES FileVersionTest.cpp LIBS platform_win32 LABELS unit)
bx_add_fuzz(NAME fuzz_win32_fileversion SOURCES FileVersionFuzz.cpp LIBS platform_win32
            CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/fileversion)
