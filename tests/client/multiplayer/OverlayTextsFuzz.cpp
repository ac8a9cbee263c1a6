// Fuzz target: localized texts of any content (conversions, tags, broken UTF-8) through the
// overlay windows' text builders, then screen events of any names and numbers into the
// quick-match screen's handler. Input: translation, 0xFF, player name, 0xFF, events (each: a
// control selector byte, an event byte, and for selector 0xFE a name up to the next 0x00).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "client/api/Norvask.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/ServiceEndpoints.h"
#include "client/multiplayer/ConnectionMessages.h"
#include "client/api/ConnectionListRows.h"
#include "client/multiplayer/OverlayModule.h"
#include "client/multiplayer/OverlayStatusWindows.h"
#include "client/multiplayer/OverlayTexts.h"
#include "client/multiplayer/PlayerInfoRequests.h"
#include "client/multiplayer/QuickMatchScreen.h"
#include "engine/foundation/StringUtils.h"
#include "overlay/RecordingOverlay.h"
#include "tests/support/TempDir.h"

namespace {

// Pushes one input through the overlay's text builders and the quick-match event handler, looking
// for crashes rather than checking results. The folder, the service settings and the binding are
// made once; each run rewrites the message file, builds a client and registers it. The windows are
// shown before the events are fed in. The client lives on the stack, so the worker is stopped and
// the client unregistered before returning. The same translation is stored under each of these
// keys, so one input reaches the builders that look them up.
const char* const kKeys[] = {"PlayersInQueue", "NATFailed", "PlayerDataWindow_NotesTitle", "ConnectedMessage",
                             "ConnectionWindow_Completed", "PlayerDataWindow_Title", "SinglePlayerInQueue",
                             "DisconnectBanned", "NotConnectedMessage"};
// The list mixes names in their usual spelling with one in another letter case and an empty one,
// to reach the handler's name comparison from several sides.
const char16_t* const kControls[] = {u"1v1Btn", u"2v2Btn", u"FFABtn", u"FindMatchBtn", u"DescriptionText",
                                     u"findmatchBTN", u"CancelBtn", u""};

// Keeps the translation from closing its own element: the three markup characters are escaped and
// control bytes other than tab and newline are dropped. Bytes from 0x80 up pass unchanged, so
// broken UTF-8 still gets to the loader.
std::string XmlEscaped(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c >= 0x20 || c == '\t' || c == '\n')
            out += static_cast<char>(c);
    }
    return out;
}

int32_t Sink(const char*, int32_t, int32_t, int32_t)
{
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Removed when the run ends.
    static const bxtest::TempDir temp;
    // Runs on the first call alone; later inputs reuse the folder and the binding.
    static const std::string folder = [] {
        ServiceSettings settings = DefaultServiceSettings();
        settings.host = "127.0.0.1";
        settings.port = 1;
        SetServiceSettings(settings);
        BindOverlayFunctions();
        return temp.str();
    }();
    std::vector<std::string> parts(3);
    size_t part = 0;
    for (size_t i = 0; i < size; ++i) {
        // Just the first two 0xFF bytes separate. The bytes 41 FF 42 FF 01 08 FF give "A", "B" and
        // the events 01 08 FF.
        if (data[i] == 0xFF && part < 2)
            ++part;
        else
            parts[part] += static_cast<char>(data[i]);
    }

    std::string xml = "<Messages><ErrorMessages Language=\"English\">";
    for (const char* key : kKeys)
        xml += std::string("<Error ID=\"") + key + "\"><Message>" + XmlEscaped(parts[0]) + "</Message></Error>";
    xml += "</ErrorMessages></Messages>";
    if (FILE* file = std::fopen((folder + "/Norvask.xml").c_str(), "wb")) {
        std::fwrite(xml.data(), 1, xml.size(), file);
        std::fclose(file);
    }
    QPL_CLIENT client;
    client.AppData().RegistryKey = u"Software\\BxFuzz";
    // Widens the path byte by byte, which suits an ASCII folder name.
    client.AppData().MessageFolder = std::u16string(folder.begin(), folder.end());
    client.LoadLocalizedMessages();
    SetQPLClient(&client);
    {
        CQPL_PlayerData a, b;
        a.PlayerID = 1;
        a.PlayerName = ToUtf16(parts[1].c_str());
        // The input's length doubles as a number, for the wins here and for the queue's player
        // count below.
        a.TotalWins = static_cast<int32_t>(size);
        a.AddOrUpdateFamiliarity(2, a.PlayerName.c_str(), 99);
        a.AddOrUpdateNote(1, 1, a.PlayerName.c_str(), nullptr, 0, 0);
        b.PlayerID = 2;
        b.PlayerName = u"B";
        b.AIPlayer = 1;
        b.AddOrUpdateFamiliarity(1, u"A", 40);
        // The lock ends with this block, before the windows are built and shown.
        std::lock_guard<std::recursive_mutex> hold(client.PlayersLock());
        client.CurrentGame().AddOrUpdatePlayer(a);
        client.CurrentGame().AddOrUpdatePlayer(b);
        client.CurrentGame().GameName = a.PlayerName;
    }
    // The fingerprint is the hash of the player ids written one after another, so 1 and 2 give
    // "12" and the list counts as unchanged.
    client.SetPlayerListFingerprint(WStringHash(u"12"));   // no requests to the service
    CreateOverlayStatusWindows();
    ShowMatchmakingQueueMessage(static_cast<uint32_t>(size));
    ReportNATFailed(1);
    ShowPlayerDataWindow(1);
    QPLDefaultPlayerDataUpdatedCallback();
    ReportNoNATFacilitator();

    QPLInitializeQuickMatchScreen();
    QPLSetQuickMatchOverlayCallbackA(&Sink);
    const std::string& events = parts[2];
    // An event needs two bytes, so a single byte left at the end is dropped.
    for (size_t i = 0; i + 1 < events.size();) {
        const uint8_t selector = static_cast<uint8_t>(events[i]);
        // Folds the byte into 0 to 11: both 8 and 20 give event 8.
        const int32_t event = static_cast<uint8_t>(events[i + 1]) % 12;
        i += 2;
        std::u16string name;
        if (selector == 0xFE) {
            const size_t end = events.find('\0', i);
            // Without a closing zero byte the name takes the rest of the input and the loop ends
            // after this event.
            name = ToUtf16(events.substr(i, end == std::string::npos ? std::string::npos : end - i).c_str());
            i = end == std::string::npos ? events.size() : end + 1;
        } else {
            // The remainder by 8 keeps the index in range: selector 9 picks entry 1.
            name = kControls[selector % (sizeof(kControls) / sizeof(kControls[0]))];
        }
        // Selector 0xFD sends a handle that is one too high, to try events meant for another
        // window.
        QuickMatchScreenEvent(QuickMatchScreenHandle() + (selector == 0xFD ? 1 : 0), name.c_str(), event, i, 0);
        QPLSetOverlayControlTextW(u"quickmatchscreen", name.c_str(), name.c_str());
    }
    StopPlayerInfoRequests();
    DestroyOverlayWindows();
    SetQPLClient(nullptr);
    RecordingOverlayClear();
    return 0;
}
