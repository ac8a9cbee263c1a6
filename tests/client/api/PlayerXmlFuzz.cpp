// Fuzz target: texts of any shape handed to the player-from-XML exports (8-bit and 16-bit) for
// the user, another player and id 0; what they left goes out again as XML text through the
// exports and is released. Nothing may stay live afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/core/BlockRegistry.h"
#include "client/api/Norvask.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/QPL_CLIENT.h"

namespace {

constexpr int32_t kUser = 502;
constexpr int32_t kOther = 77;

// Never destroyed: its end would say goodbye to a service.
QPL_CLIENT& Client()
{
    static QPL_CLIENT* client = [] {
        auto* c = new QPL_CLIENT();
        c->SetPlayerID(kUser);
        auto character = std::make_unique<CQPL_PlayerData>(kUser);
        character->PlayerName = u"Osgood";
        c->Characters().push_back(std::move(character));
        SetQPLClient(c);
        return c;
    }();
    return *client;
}

// The player's text out in both widths (only players the game or the account hold: another id
// would be asked of the service).
void ReadBack(uint32_t id)
{
    char* narrow = nullptr;
    uint32_t length = 0;
    if (QPLGetPlayerDataAsXMLA(id, &narrow, &length)) {
        if (!narrow || std::strlen(narrow) != length)
            std::abort();
        QPLFreeStringA(narrow);
    }
    char16_t* wide = nullptr;
    if (QPLGetPlayerDataAsXMLW(id, &wide, &length)) {
        if (!wide || std::char_traits<char16_t>::length(wide) != length)
            std::abort();
        QPLFreeStringW(wide);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QPL_CLIENT& client = Client();
    const size_t live = BlockRegistry::LiveCount();
    client.CurrentGame().Reset();
    if (size == 0)
        return 0;
    const uint32_t ids[] = {static_cast<uint32_t>(kUser), static_cast<uint32_t>(kOther), 0};
    const uint32_t id = ids[data[0] % 3];
    const std::string narrow(reinterpret_cast<const char*>(data + 1), size - 1);
    QPLUpdatePlayerDataFromXMLA(id, narrow.c_str());
    std::u16string wide((size - 1) / 2, u'\0');
    std::memcpy(wide.data(), data + 1, wide.size() * sizeof(char16_t));
    QPLUpdatePlayerDataFromXMLW(id, wide.c_str());

    ReadBack(0);
    if (client.CurrentGame().GetPlayerDataByID(kOther, 0).PlayerID == kOther)
        ReadBack(static_cast<uint32_t>(kOther));
    // The user's record stays the user's, whatever the text said.
    if (client.FindCharacterById(kUser).PlayerID != kUser)
        std::abort();
    if (BlockRegistry::LiveCount() != live)
        std::abort();
    return 0;
}
