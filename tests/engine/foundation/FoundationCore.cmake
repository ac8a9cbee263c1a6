# Tests of the foundation's core services, once per string width.
set(_bx_core_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/RefCountTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MemManagerTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DebugLogTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/StringUtilsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ListRandomStreamTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TickCounterTest.cpp)
bx_add_test(NAME test_foundation_core SOURCES ${_bx_core_sources} LIBS engine_foundation LABELS unit)
bx_add_test(NAME test_foundation_core_w SOURCES ${_bx_core_sources} LIBS engine_foundation_w LABELS unit)
# A fresh process of its own: the log's state before anything set its path.
bx_add_test(NAME test_foundation_logstart SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DebugLogStartTest.cpp
  LIBS engine_foundation LABELS unit)
bx_add_test(NAME test_foundation_logstart_w SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DebugLogStartTest.cpp
  LIBS engine_foundation_w LABELS unit)
bx_add_test(NAME test_foundation_threads SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ThreadTest.cpp
  LIBS engine_foundation LABELS unit threads)
bx_add_test(NAME test_foundation_threads_w SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ThreadTest.cpp
  LIBS engine_foundation_w LABELS unit threads)
bx_add_fuzz(NAME fuzz_foundation_streams SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/StreamReaderFuzz.cpp
  LIBS engine_foundation CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/streams)
