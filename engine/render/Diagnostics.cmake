# The system-information collector reads the diagnostic service of platform/dxdiag.
bx_render_link(PUBLIC platform_dxdiag)
