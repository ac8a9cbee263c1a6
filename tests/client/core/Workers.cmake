# The library's background workers: the thread loop, the directory cleaner.
bx_add_test(NAME test_client_workers_threads SOURCES ThreadHelperTest.cpp LIBS bx_client_wired client_core LABELS threads)
bx_add_test(NAME test_client_directory_cleaner SOURCES DirectoryCleanerTest.cpp LIBS bx_client_wired client_core
  LABELS unit threads)

# The uploader's chunks: lengths, the header block and the chunk reply reader.
bx_add_test(NAME test_client_upload_chunks SOURCES UploadChunksTest.cpp LIBS bx_client_wired client_core LABELS unit)
bx_add_fuzz(NAME fuzz_client_chunk_reply SOURCES UploadChunksFuzz.cpp LIBS bx_client_wired client_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/chunk_reply)
bx_add_test(NAME test_client_upload_chunks_service SOURCES UploadChunksServiceTest.cpp HttpPosterSupport.cpp
  LIBS bx_client_wired client_core bx_test_web_service LABELS server)

# The crash reporter's archives (read back with unzip) and its place beside a host's own crash
# handler (crashing children).
bx_add_test(NAME test_client_crash_reporter SOURCES CrashReporterTest.cpp LIBS bx_client_wired client_core LABELS unit)
