// Fuzz target: any bytes into the current game through the local lobby exports (the XML reader,
// the property setters, the structure update) of a client that never connects, then the game
// read back in every structure form and as XML.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "client/api/Norvask.h"
#include "client/core/QPL_CLIENT.h"

namespace {

QPL_CLIENT& Client()
{
    // One client for the whole run: made once, never sending (no service is set).
    static QPL_CLIENT* client = [] {
        auto* made = new QPL_CLIENT();
        SetQPLClient(made);
        return made;
    }();
    return *client;
}

// Cuts the input into n terminated parts at its zero bytes (parts past the end are empty).
std::string Part(const std::string& text, size_t index)
{
    size_t begin = 0;
    for (size_t i = 0; i < index; ++i) {
        const size_t zero = text.find('\0', begin);
        if (zero == std::string::npos)
            return {};
        begin = zero + 1;
    }
    const size_t end = text.find('\0', begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::u16string Wide(const std::string& bytes)
{
    std::u16string out(bytes.size() / 2, u'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QPL_CLIENT& client = Client();
    {
        std::lock_guard<std::recursive_mutex> hold(client.PlayersLock());
        client.CurrentGame().Reset();
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    QPLUpdateGameDataFromXMLA(text.c_str());
    const std::u16string wide = Wide(text);
    QPLUpdateGameDataFromXMLW(wide.c_str());

    const std::string name = Part(text, 1), value = Part(text, 2);
    QPLUpdateGameDataStringPropertyA(name.c_str(), value.c_str());
    QPLUpdateGameDataIntPropertyA(name.c_str(), size > 3 ? data[3] * 1000u : 0u);
    QPLUpdateGameDataBooleanPropertyW(Wide(name).c_str(), size > 4 ? data[4] : 0u);
    double real = 0;
    if (size >= sizeof real)
        std::memcpy(&real, data, sizeof real);
    QPLUpdateGameDataFloatPropertyA(name.c_str(), real);

    _QPL_GameDataExA in{};
    std::memcpy(&in, data, size < sizeof in ? size : sizeof in);
    // The pointers are the input's own terminated parts or null; the numbers stay as given.
    const std::string texts[] = {Part(text, 3), Part(text, 4), Part(text, 5)};
    char** fields[] = {&in.GameName, &in.HostPlayerName, &in.HostIP, &in.Password, &in.MapName, &in.GameData,
                       &in.GameGUID, &in.GameToken, &in.StartTime, &in.LastNotificationTime, &in.Version,
                       &in.ServerAddress};
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
        *fields[i] = (size > i && (data[i] & 1)) ? nullptr : const_cast<char*>(texts[i % 3].c_str());
    QPLUpdateGameDataExA(&in);

    _QPL_GameDataA* a = nullptr;
    if (QPLGetGameDataA(&a))
        QPLFreeGameDataA(a);
    _QPL_GameDataExW* exW = nullptr;
    if (QPLGetGameDataExW(&exW))
        QPLFreeGameDataExW(exW, 1);
    std::u16string xml;
    {
        std::lock_guard<std::recursive_mutex> hold(client.PlayersLock());
        client.CurrentGame().WriteXML(xml);
        CQPL_GameData reread;
        reread.UpdateFromXML(xml);
    }
    return 0;
}
