# File records (bytes, digests, service properties) and download requests.
bx_add_test(NAME test_client_file_records SOURCES FileRecordsTest.cpp LIBS bx_client_wired client_core LABELS unit)
