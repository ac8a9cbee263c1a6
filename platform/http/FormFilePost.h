// A multipart/form-data POST of one file over HTTPS (the social network's photo upload), on
// libcurl like the rest of this layer: certificates checked against the layer's authorities,
// no proxy, a bounded connect and a bounded stall.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/WinTypes.h"

struct FormFilePost {
    std::string url;                   // https only
    std::string field;                 // the form field that carries the file
    std::string filePath;              // a resolved path, opened by the transport while it sends
    uint32_t connectTimeoutMs = 10000;
    uint32_t stallSeconds = 30;        // ends a transfer that moves nothing for this long
    size_t maxReplyBytes = 1 << 20;    // a longer reply ends the transfer
};

// TRUE with the reply's body in *reply whatever its status; FALSE with a WinHTTP error as the
// last error and libcurl's words in *error.
BOOL BxHttpPostFormFile(const FormFilePost& post, std::string* reply, std::string* error);
