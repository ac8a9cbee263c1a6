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

# The game's engine beside a module that holds the library's build, as the game beside
# libnorvask.so.
add_library(library_engine_test_module MODULE ${CMAKE_CURRENT_SOURCE_DIR}/LibraryEngineModule.cpp)
target_link_libraries(library_engine_test_module PRIVATE client_multiplayer)
set_target_properties(library_engine_test_module PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_options(library_engine_test_module PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)

bx_add_test(NAME test_multiplayer_engine_coexistence
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EngineCoexistenceTest.cpp
  LIBS engine_multiplayer ${CMAKE_DL_LIBS}
  LABELS net threads)
target_compile_definitions(test_multiplayer_engine_coexistence PRIVATE
  BX_LIBRARY_ENGINE_MODULE="$<TARGET_FILE:library_engine_test_module>")
add_dependencies(test_multiplayer_engine_coexistence library_engine_test_module)
