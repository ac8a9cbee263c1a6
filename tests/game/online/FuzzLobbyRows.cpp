// Fuzz target: the bytes as a listing of games from other machines (records of any content,
// addresses of any text) through the lobby's rows, then every sort, a selection with its preview,
// a ping reply, a remembered server and a join. Nothing may crash, named games alone get rows,
// and every text a row shows ends inside its field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutPacks.h"
#include "game/online/CJoinGameEntryWnd.h"
#include "game/online/CLobbyWnd.h"
#include "game/shell/CBXPopupManager.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/support/TestPaths.h"
#include "platform/win32/Windows.h"

// The shell's main window, which the popup manager's table names (none here).
HWND GetMainWindowHandle() { return nullptr; }

namespace {

class FuzzLobby : public CLobbyWnd {
public:
    using CLobbyWnd::CLobbyWnd;
    using CLobbyWnd::HandleEvent;

protected:
    bool IsOnline() override { return true; }
    CPopupManager* Popups() override { return &popups; }
    void Ask(const char*, const char*, uint32_t, int32_t, int32_t) override {}
    CBXPopupManager popups;
};

struct Screen {
    Screen()
    {
        MWin::SetWindowHost(&host);
        root = new MWin(nullptr);
        root->SetSize(1024, 768);
        CreatePackManager(&packs, false);
        SetGlobalPackManager(packs);
        RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), true);
        lobby = new FuzzLobby(root);
        lobby->LoadLayout();
        if (!lobby->IsReady() || !lobby->GetGameList()) std::abort();
        lobby->Show();
    }
    bxtest::TestHost host;
    MWin* root = nullptr;
    IKVPackManager* packs = nullptr;
    FuzzLobby* lobby = nullptr;
};

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Screen s;
    // Each record: one byte of address length, the address, then the record's bytes as they come.
    std::vector<std::unique_ptr<CJoinGameDataHelper>> rows;
    size_t named = 0;
    size_t at = 0;
    while (at < size && rows.size() < 64) {
        const size_t wanted = data[at];
        ++at;
        const size_t addressLength = std::min(wanted, size - at);
        const std::string address(reinterpret_cast<const char*>(data + at), addressLength);
        at += addressLength;
        JoinGameData record;
        InitJoinGameData(record);
        const size_t take = std::min(sizeof(record), size - at);
        std::memcpy(&record, data + at, take);
        at += take;
        if (record.gameName[0] != '\0') ++named;
        rows.push_back(std::make_unique<CJoinGameDataHelper>(record));
        rows.back()->SetAddressText(address.c_str());
    }
    const std::string firstAddress = rows.empty() ? std::string() : rows.front()->GetAddressText();
    s.lobby->RefreshRows(std::move(rows));
    if (static_cast<size_t>(s.lobby->GetRowsInUse()) != named) std::abort();
    for (int32_t column = 0; column <= 6; ++column) s.lobby->SortBy(column);
    const std::vector<CJoinGameEntryWnd*> listed = s.lobby->GetListedRows();
    if (listed.size() != named) std::abort();
    for (CJoinGameEntryWnd* row : listed) {
        for (int32_t control = 0; control < CJoinGameEntryWnd::kControlCount; ++control) {
            MWin* window = row->GetControl(control);
            if (window && window->GetText() && std::strlen(window->GetText()) > 300) std::abort();
        }
    }
    s.lobby->UpdatePing(firstAddress.c_str(), 5000);
    s.lobby->RememberServer(firstAddress.c_str(), 1);
    if (!listed.empty()) {
        s.lobby->GetGameList()->SelectEntry(listed[size % listed.size()], 1);
        s.lobby->HandleEvent(nullptr, (0x8020u << 16) | CLobbyWnd::kJoinBtn, 0, 0);
    }
    return 0;
}
