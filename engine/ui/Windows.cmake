# The windows reach the texture painter and the draw manager of the renderer.
bx_ui_link(PUBLIC engine_render)
