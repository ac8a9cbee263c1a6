// Reads the authentication schemes a 401 or 407 reply offers from its challenge header values.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"

namespace bxhttp {

// The WINHTTP_AUTH_SCHEME_* flags of every scheme named in the values (WWW-Authenticate or
// Proxy-Authenticate, one value per header line; several challenges may share a line, separated
// by commas); *first receives the first one named (0 when none). Unknown schemes are skipped.
DWORD ParseAuthSchemes(const std::vector<std::string>& values, DWORD* first);

} // namespace bxhttp
