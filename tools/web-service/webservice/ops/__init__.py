"""One module per area of operations; each registers its request shapes and handlers."""
