# D3DX images, textures and fonts: the image codecs and FreeType text with fontconfig lookup.
pkg_check_modules(BX_D3DX_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(BX_D3DX_JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(BX_D3DX_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(BX_D3DX_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
bx_d3d9_link(PUBLIC PkgConfig::BX_D3DX_PNG PkgConfig::BX_D3DX_JPEG PkgConfig::BX_D3DX_FREETYPE
             PkgConfig::BX_D3DX_FONTCONFIG)
