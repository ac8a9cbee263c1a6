# Screens from layouts: the layout loader and its expressions, the general window, the control
# factory and the layout-built controls. Fonts are made through the renderer's font manager.
bx_ui_link(PUBLIC engine_render)
