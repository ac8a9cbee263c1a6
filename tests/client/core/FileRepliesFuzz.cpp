// Fuzz target: any bytes as a saved-game or upload reply; the first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/core/FileReplies.h"
#include "client/core/SavedGameReplies.h"
#include "client/core/UploadStateRecord.h"
#include "engine/foundation/StringUtils.h"

// Feeds arbitrary text to the reply readers and traps when a result breaks a promise that its
// callers rely on. The first byte modulo 5 chooses the reader and the rest becomes the reply.
// Where no trap follows, as for completed uploads and protected addresses, only a crash or a
// sanitizer report counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Conversion stops at the first zero byte, so input after it does not reach the readers.
    const std::u16string reply = ToUtf16(text.c_str());
    switch (data[0] % 5) {
    case 0: {
        const InitUploadReply read = ReadInitUploadReply(reply);
        UploadStateRecord state;
        if (!read.malformed)
            read.ApplyTo(state);
        // Holds for malformed replies too: the state then keeps its initial size, and a size of 0
        // would give chunks of no bytes.
        if (state.BufferSize == 0) __builtin_trap();
        if (!read.malformed && read.hasBufferSize && read.bufferSize != 0 &&
            (read.bufferSize < kMinUploadBufferSize || read.bufferSize > kMaxUploadBufferSize))
            __builtin_trap();
        break;
    }
    case 1:
        ReadCompleteUploadReply(reply);
        ReadProtectedURLReply(reply);
        break;
    case 2: {
        SavedGameListReply list;
        ReadSavedGameListReply(reply, list);
        if (list.savedGames.size() > kMaxSavedGamesPerPage) __builtin_trap();
        for (const SavedGameDataRecord& record : list.savedGames)
            if (record.Files.size() > SavedGameDataRecord::kMaxFiles) __builtin_trap();
        break;
    }
    // Remainder 3 reads a load reply, remainder 4 a save reply.
    default: {
        SavedGameReply read;
        SavedGameDataRecord record;
        ReadSavedGameReply(reply, data[0] % 5 == 3 ? "QPLLoadGameResponse" : "QPLSaveGameResponse", read, &record);
        if (read.hasSavedGame && !read.hasResponse) __builtin_trap();
        CQPL_PlayerData character(static_cast<int32_t>(data[0]));
        character.Port = 7100;
        const bool found = ReadSavedGamePlayer(reply, "QPLLoadGameResponse", 1, character);
        // Compared for remainder 3 only, because for 4 the two readers look for different response
        // elements.
        if (found && !read.hasSavedGame && data[0] % 5 == 3) __builtin_trap();
        break;
    }
    }
    return 0;
}
