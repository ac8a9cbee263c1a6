# UPnP port mapping end to end: the test gateway program in one network namespace, the client in
# another, joined by a veth link (needs root and iproute2; skipped otherwise).
bx_add_test(NAME test_foundation_upnp_netns SOURCES UpnpNamespaceTest.cpp LIBS engine_foundation
            LABELS net SERIAL TIMEOUT 60)
target_compile_definitions(test_foundation_upnp_netns PRIVATE
  BX_UPNP_GATEWAY_PROGRAM="$<TARGET_FILE:upnp_test_gateway>")
add_dependencies(test_foundation_upnp_netns upnp_test_gateway)
