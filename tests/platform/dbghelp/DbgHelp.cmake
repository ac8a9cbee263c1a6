# The crash handler: a child process crashes on purpose and its report is read back.
bx_add_test(NAME test_dbghelp SOURCES DbgHelpTest.cpp LIBS platform_dbghelp LABELS unit)
bx_add_fuzz(NAME fuzz_crash_report_summary SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzReportSummary.cpp
  LIBS platform_dbghelp CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/report_summary)
