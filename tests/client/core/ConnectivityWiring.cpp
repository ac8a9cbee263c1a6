// The client as the library wires it, for programs that make their clients directly: the
// library's start-up installs the connectivity before it makes a client, this does at load.
// The connectivity calls the functions of client/multiplayer and the callbacks by name, so a
// test's stand-ins of them still take their place.
#include "client/api/LibraryConnectivity.h"

namespace {

const bool g_wired = (InstallLibraryConnectivity(), true);

} // namespace
