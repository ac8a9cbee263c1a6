# The device layer draws with OpenGL 3.3 core (through libepoxy) into SDL2 windows.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BX_D3D9_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(BX_D3D9_EPOXY REQUIRED IMPORTED_TARGET epoxy)
bx_d3d9_link(PUBLIC PkgConfig::BX_D3D9_SDL2 PkgConfig::BX_D3D9_EPOXY)
