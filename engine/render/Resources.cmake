# Resource creation reads texture, surface and model sources out of packs through the window
# toolkit's pack manager.
bx_render_link(PUBLIC engine_ui)
