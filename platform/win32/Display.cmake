# Top-level windows, their events, cursors and message boxes are SDL2's.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BX_WIN32_SDL2 REQUIRED IMPORTED_TARGET sdl2)
bx_win32_link(PUBLIC PkgConfig::BX_WIN32_SDL2)
