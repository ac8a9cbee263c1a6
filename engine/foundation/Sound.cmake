# Sound and music (platform_miles), crash reports (platform_dbghelp and minizip's ZIP writer).
pkg_check_modules(BX_MINIZIP_CRASH REQUIRED IMPORTED_TARGET GLOBAL minizip)
bx_foundation_link(PUBLIC platform_miles platform_dbghelp PkgConfig::BX_MINIZIP_CRASH)
