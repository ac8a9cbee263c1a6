# The client library's build of the engine (it links the library's connectivity, never the
# game's engine): its UTF-16 texts, the operations on the current engine, the UDP proxy roles
# with their "Setup" settings.
bx_add_test(NAME test_multiplayer_library_engine
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LibraryEngineTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/LibraryEngineUpnp.cpp
  LIBS client_multiplayer upnp_gateway
  LABELS net threads)

bx_add_test(NAME test_multiplayer_library_proxy
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LibraryProxyTest.cpp
  LIBS client_multiplayer bx_test_support
  LABELS net threads)
