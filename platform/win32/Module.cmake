# LoadLibraryA and friends stand on dlopen.
bx_win32_link(PUBLIC ${CMAKE_DL_LIBS})
