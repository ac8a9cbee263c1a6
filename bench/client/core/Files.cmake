# Files through the client: a 20 MB upload through the uploader worker beside bare libcurl
# posting the same chunks, a 20 MB download beside a bare libcurl GET.
bx_add_bench(NAME bench_client_files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FilesBench.cpp
  LIBS bx_client_wired client_core bx_test_web_service)
