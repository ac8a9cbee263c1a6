# The forced local address feeds the network peer's "localhost" (platform_raknet).
bx_foundation_link(PUBLIC platform_raknet)
