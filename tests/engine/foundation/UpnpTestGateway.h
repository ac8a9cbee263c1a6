// The loopback tests' UPnP gateway: the test gateway of tools/upnp-gateway, run in-process.
#pragma once

#include "tools/upnp-gateway/UpnpGateway.h"

namespace bxtest {

using UpnpTestGateway = bxtools::UpnpGateway;

} // namespace bxtest
