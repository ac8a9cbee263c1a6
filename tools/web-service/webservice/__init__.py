"""HTTPS test service that speaks the platform web service's formats on loopback."""
