# The windows paint through the draw manager of the renderer.
bx_ui_link(PUBLIC engine_render)
