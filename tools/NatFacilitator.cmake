# The NAT facilitator of the client library's online games.
add_subdirectory(nat-facilitator)
