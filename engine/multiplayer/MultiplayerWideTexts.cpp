// The UTF-16 text forms of the engine's fields and addresses (the client library's build only).
#include "engine/multiplayer/MultiplayerWideTexts.h"

#include "engine/foundation/StringUtils.h"
#include "engine/foundation/UtfConvert.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/MultiplayerMessages.h"

using RakNet::SystemAddress;

// Gives the engine's text, address and GUID routines UTF-16 forms, mostly by converting to or from
// UTF-8 around the narrow versions. Writing a text field is the exception: its units go out
// directly through WriteEngineStringUtf16. The build stops here unless BX_WIDE is set, because the
// helpers below exchange BXString with UTF-16 strings.
static_assert(BX_WIDE, "the UTF-16 text forms belong to the engine's 16-bit build");

std::string EngineTextToUtf8(const BXString& text)
{
    std::string out;
    TranscodeUtf16ToUtf8(text.data(), text.size(), out);
    return out;
}

BXString EngineTextFromUtf8(const std::string& text)
{
    std::u16string out;
    TranscodeUtf8ToUtf16(text.data(), text.size(), out);
    return out;
}

void WriteEngineString(RakNet::BitStream& out, const char16_t* text, size_t length)
{
    WriteEngineStringUtf16(out, text, length);
}

bool ReadEngineString(RakNet::BitStream& in, std::string& text) { return ReadEngineStringField(in, text); }

bool ReadEngineString(RakNet::BitStream& in, std::u16string& text)
{
    // The conversion to UTF-16 can fail after the field has been consumed, so the start is kept to
    // rewind in that case too.
    const size_t start = in.GetReadOffset();
    std::string utf8;
    text.clear();
    if (!ReadEngineStringField(in, utf8) || !TranscodeUtf8ToUtf16(utf8.data(), utf8.size(), text)) {
        in.SetReadOffset(start);
        text.clear();
        return false;
    }
    return true;
}

bool ParseSystemAddress(SystemAddress& address, const char16_t* text)
{
    if (!text || !*text) return false;
    std::string utf8;
    if (!TranscodeUtf16ToUtf8(text, BxStrLen(text), utf8)) return false;
    const size_t colon = utf8.rfind(':');
    if (colon == std::string::npos || colon + 1 >= utf8.size()) return false;
    SystemAddress parsed;
    if (!ParseSystemAddress(parsed, utf8.c_str(), 0) || parsed.GetPort() == 0) return false;
    address = parsed;
    return true;
}

std::u16string SystemAddressToTextW(const SystemAddress& address, bool withPort)
{
    return EngineTextFromUtf8(address.ToString(withPort));
}

std::u16string GuidToTextW(const RakNet::RakNetGUID& guid) { return EngineTextFromUtf8(guid.ToString()); }
