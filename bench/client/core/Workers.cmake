# The uploader's chunks against the local test service beside one post of the same bytes.
bx_add_bench(NAME bench_client_upload_chunks SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/UploadChunksBench.cpp
  LIBS bx_client_wired client_core bx_test_web_service)
