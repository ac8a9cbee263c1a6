# The Winsock subset on POSIX sockets (loopback only).
bx_add_test(NAME test_winsock SOURCES WinSockTest.cpp LIBS platform_win32 LABELS unit net)
