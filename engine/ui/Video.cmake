# The video window plays movies through the movie layer.
bx_ui_link(PUBLIC platform_bink)
