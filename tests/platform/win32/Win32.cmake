# Tests of the Windows API subset. Thread and synchronisation tests carry the "threads" label
# (they also run under ThreadSanitizer); the rest are plain unit tests.
add_executable(win32_probe ${CMAKE_CURRENT_SOURCE_DIR}/Win32Probe.cpp)
target_link_libraries(win32_probe PRIVATE platform_win32)

bx_add_test(NAME test_win32_threads
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ThreadsTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/CrossProcessTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ProbeProcess.cpp ${CMAKE_CURRENT_SOURCE_DIR}/Win32TestEnvironment.cpp
  LIBS platform_win32
  LABELS unit threads)
target_compile_definitions(test_win32_threads PRIVATE BX_WIN32_PROBE="$<TARGET_FILE:win32_probe>")
add_dependencies(test_win32_threads win32_probe)

bx_add_test(NAME test_win32_core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FilesTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ProfileTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/RegistryTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SystemTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ProbeProcess.cpp ${CMAKE_CURRENT_SOURCE_DIR}/Win32TestEnvironment.cpp
  LIBS platform_win32
  LABELS unit)
target_compile_definitions(test_win32_core PRIVATE BX_WIN32_PROBE="$<TARGET_FILE:win32_probe>")
add_dependencies(test_win32_core win32_probe)

bx_add_fuzz(NAME fuzz_win32_registry SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzRegistryHive.cpp LIBS platform_win32
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/registry)
bx_add_fuzz(NAME fuzz_win32_profile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzProfile.cpp LIBS platform_win32
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/profile)
bx_add_fuzz(NAME fuzz_win32_mask SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzMask.cpp LIBS platform_win32
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/mask)
