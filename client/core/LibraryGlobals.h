// The library-wide objects the client library sets up when it is loaded, in their order: the
// service settings and endpoints, the last-response table, the default player record and the
// last error. Each is made on first use (so its order holds whatever the link order of the
// objects that touch it) and all are destroyed together, in reverse order, at unload.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "client/core/CQPL_PlayerData.h"
#include "client/core/LastResponseTable.h"
#include "client/core/ServiceEndpoints.h"

struct LibraryGlobals {
    LibraryGlobals();
    ~LibraryGlobals();
    LibraryGlobals(const LibraryGlobals&) = delete;
    LibraryGlobals& operator=(const LibraryGlobals&) = delete;

    ServiceSettings settings;             // endpoints' host and the other library settings
    LastResponseTable lastResponses;      // slots 0-68
    CQPL_PlayerData defaultPlayer;        // the shared default player record

    // The last error and its message (one pair for the whole process), under errorLock.
    std::mutex errorLock;
    int32_t lastError = 0;
    std::u16string lastErrorMessageW;
    std::string lastErrorMessageA;
};

LibraryGlobals& GetLibraryGlobals();

// Replaces the last error message (both forms); an equal text leaves it as it is.
void SetLastErrorMessage(const std::u16string& text);
