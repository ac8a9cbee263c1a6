# The library's background workers: the thread loop, the directory cleaner.
bx_add_test(NAME test_client_workers_threads SOURCES ThreadHelperTest.cpp LIBS client_core LABELS threads)
bx_add_test(NAME test_client_directory_cleaner SOURCES DirectoryCleanerTest.cpp LIBS client_core
  LABELS unit threads)
