# Tests of the tokenizer, command line, processes, string tables, INI settings, file index and
# the checked text formatter, once per string width; fuzz targets for the parsers that read
# files and command lines.
set(_bx_text_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/ParseBufferTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CommandLineTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/StringTableTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PrefsFileTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FileIndexTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TextFormatterTest.cpp)
foreach(width IN ITEMS "" "_w")
  bx_add_test(NAME test_foundation_text${width} SOURCES ${_bx_text_sources}
    LIBS engine_foundation${width} LABELS unit)
  bx_add_test(NAME test_foundation_process${width} SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ProcessTest.cpp
    LIBS engine_foundation${width} LABELS unit threads)
endforeach()

foreach(topic IN ITEMS tokenizer stringtable cmdline ini)
  set(_bx_fuzz_source_tokenizer TokenizerFuzz.cpp)
  set(_bx_fuzz_source_stringtable StringTableFuzz.cpp)
  set(_bx_fuzz_source_cmdline CommandLineFuzz.cpp)
  set(_bx_fuzz_source_ini IniFuzz.cpp)
  bx_add_fuzz(NAME fuzz_foundation_${topic}
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${_bx_fuzz_source_${topic}}
    LIBS engine_foundation CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${topic})
endforeach()
