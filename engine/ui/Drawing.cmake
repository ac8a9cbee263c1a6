# Window nodes are scene nodes.
bx_ui_link(PUBLIC engine_scene)
