// The root window's event rules, in the order they are tried.
#include "game/shell/RootWindowEvents.h"

#include <cctype>
#include <ctime>
#include <vector>

#include "engine/foundation/SoundManager.h"
#include "engine/ui/CKeyMapManager.h"
#include "engine/ui/MWin.h"
#include "engine/ui/ToolTipSwitch.h"
#include "engine/ui/classToolTipWin.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/scene/MapIconData.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CPlaceInterviewProcess.h"
#include "game/shell/GameScreens.h"
#include "game/shell/MapIconTarget.h"
#include "game/shell/MilestoneEvents.h"
#include "game/shell/ShellWindowLink.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/win32/CrtCompat.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/Windows.h"

namespace {

IRootWindowShell* g_shell = nullptr;
int32_t g_renderSwitch = 0;

constexpr uint32_t kFirstControllerMessage = 1524;
constexpr uint32_t kLastControllerMessage = 1551;
constexpr uint32_t kMovieEnded = 0x400;
constexpr uint32_t kMovieSkipped = 0x401;
constexpr uint32_t kFirstMouseCode = 0x8004;
constexpr uint32_t kLastMouseCode = 0x801E;
constexpr uint32_t kCharacter = 0x8022;
constexpr uint32_t kFocusGained = 0x8030;
constexpr uint32_t kKeyReleased = 0x8032;
constexpr uint32_t kKeyPressed = 0x8033;
constexpr uint32_t kToolTipRequest = 0x8500;

constexpr uint32_t kControlBit = 0x4000;
constexpr uint32_t kShiftBit = 0x8000;
constexpr uint32_t kPrintScreen = 0x2C;
constexpr uint32_t kControlW = 0x4057;
constexpr uint32_t kEscape = 0x100;
constexpr uint32_t kControlKeyCode = 0x11C;
constexpr uint32_t kShiftKeyCode = 0x11D;
constexpr uint32_t kAddKey = 0x6B;
constexpr uint32_t kSubtractKey = 0x6D;
constexpr uint32_t kControlF = 0x4006;
constexpr float kMusicStep = 50.0f;   // the volume runs from 0 to 1: full volume or silence

constexpr int32_t kInGameMenuPopup = 7;
constexpr int32_t kTVShowPopup = 21;

// The character a key types on the US layout, 0 for a key that types none.
uint32_t VirtualKeyToCharacter(uint32_t key)
{
    switch (key) {
    case 0x08: case 0x09: case 0x0D: case 0x1B: return key;   // back, tab, return, escape
    case 0xBA: return ';';
    case 0xBB: return '=';
    case 0xBC: return ',';
    case 0xBD: return '-';
    case 0xBE: return '.';
    case 0xBF: return '/';
    case 0xC0: return '`';
    case 0xDB: return '[';
    case 0xDC: return '\\';
    case 0xDD: return ']';
    case 0xDE: return '\'';
    default: return 0;
    }
}

bool IsLocked() { return g_shell && g_shell->IsUserInterfaceLocked(); }
uint32_t KeyCode(WPARAM first) { return static_cast<uint32_t>(first) & 0xFFFF & ~kControlBit; }

bool ChatEntryHasFocus()
{
    auto* focus = GetShellWindowLink().mainChatEntryHasFocus;
    return focus && focus();
}

// The focus window's part of an event: a hidden focus window loses the focus (false: nobody
// took it); otherwise its answer.
bool GiveToFocus(uint32_t word, WPARAM first, LPARAM second, LRESULT* answer)
{
    MWin* focus = MWin::GetFocus();
    if (!focus) return false;
    if (focus->IsHiddenInTree()) {
        MWin::KillFocus();
        return false;
    }
    *answer = MWin::SendMessage(focus, word, first, second);
    return true;
}

void PlayKeyClick()
{
    if (classGame* game = GetGame()) game->PlayKeyClick();
}

bool RunKeyBinding(uint32_t keyCode, int32_t modifiers, int32_t pressed)
{
    CKeyMapManager* keys = GetKeyMapManager();
    return keys && SUCCEEDED(keys->ProcessKey(static_cast<int32_t>(keyCode), modifiers, -1, pressed));
}

int32_t SendToMainScreen(uint32_t word, WPARAM first, LPARAM second)
{
    auto* send = GetShellWindowLink().sendToMainScreen;
    return send && IsMainScreenShown() ? static_cast<int32_t>(send(word, first, second)) : 0;
}

// A TV appearance of the forum slot, when the slot belongs to the player.
void OpenTVShow(int32_t player, int32_t slotIndex)
{
    classWorld* world = GetWorld();
    if (!world || slotIndex < 0) return;
    const classWorld::ForumSlot* slot = world->GetForumSlot(slotIndex);
    // A slot is the player's until the other side takes it.
    if (!slot || (slot->owner != player && slot->owner != -1)) return;
    CBXPopupManager* popups = GetPopupManager();
    if (!popups) return;
    auto* show = new CTVShowMsg(slotIndex);
    show->AddRef();
    popups->QueueRequest(kTVShowPopup, show, 0);
    show->Release();
}

int32_t LocalSide(const classGame& game) { return game.IsMultiplayer() && !game.IsHost() ? 1 : 0; }

// Whether an interview icon invites the side: its kind follows the invited side's party.
bool InvitesSide(const classWorld& world, const GameMessageIcon& interview, int32_t side)
{
    const classPlayer* player = world.GetPlayer(side);
    return player && (player->GetParty() == 1) == (interview.iconType == 35);
}

// The interview icon standing in the state, false when none does: the live invitations know
// theirs; an icon owned by a forum slot stands in for one whose process is gone.
bool FindInterviewIconInState(CMapIconManager& manager, classWorld& world, int32_t state, GameMessageIcon& out)
{
    if (state < 0) return false;
    const int32_t live = CPlaceInterviewProcess::FindIconInState(state);
    if (live != -1 && FindMapIconRecord(manager, live, out)) return true;
    const int32_t slots = static_cast<int32_t>(world.GetForumSlotCount());
    for (int32_t slot = 0; slot < slots; ++slot) {
        const int32_t id = FindSlotInterviewIcon(slot);
        if (id != -1 && FindMapIconRecord(manager, id, out) && out.stateIndex == state) return true;
    }
    return false;
}

// A token arrived in a state (its move ended, or it was dropped there). The local candidate is
// offered its own interview there and the state is selected; the computer's candidate takes its
// own interview at once; a candidate claims the street activist waiting in the state for its
// party. An activist's figure only lands: its move record already planted it, on both machines
// alike (a fixer that found nobody to remove stays unplanted however late its figure lands).
void TokenArrived(int32_t iconId)
{
    CMapIconManager* manager = GetMapIconManager();
    classWorld* world = GetWorld();
    classGame* game = GetGame();
    GameMessageIcon token;
    if (!manager || !world || !game || !FindMapIconRecord(*manager, iconId, token)) return;
    const int32_t state = token.stateIndex;
    GameMessageIcon interview;
    const bool hasInterview = FindInterviewIconInState(*manager, *world, state, interview);
    const bool candidateToken = IsCandidateIconType(token.iconType);
    const int32_t side = classGame::GetIconOwnerSide(token);
    const classCandidate* candidate = side == 0 || side == 1 ? world->GetPlayerCandidate(side) : nullptr;
    const classPlayer* computer = game->IsMultiplayer() ? nullptr : FindComputerPlayer();

    if (candidateToken && candidate && candidate == world->GetActiveCandidate()) {
        const int32_t local = LocalSide(*game);
        if (hasInterview && InvitesSide(*world, interview, local))
            PostMessageA(game->GetMainWindowHandle(), kOpenTVShowMessage, static_cast<WPARAM>(local),
                         static_cast<LPARAM>(interview.ownerId));
        if (g_shell && g_shell->GetSelectedMapIcon() == -1) SelectMapIconRecord(*manager, iconId);
        if (g_shell) g_shell->SelectMapState(state);
    } else if (candidateToken && computer && computer->GetSide() == side && hasInterview &&
               InvitesSide(*world, interview, side)) {
        bool taken = false;
        {
            WorldWriteLock lock;
            classWorld::ForumSlot* slot = world->GetForumSlot(interview.ownerId);
            if (slot && (slot->owner == -1 || slot->owner == side)) {
                slot->owner = side;
                taken = true;
            }
        }
        if (taken) {
            CAIThread::AnswerInterview(interview.ownerId);
            game->RequestDeleteIcon(interview.iconId);
        }
    }

    if (candidateToken) {
        std::vector<int32_t> waiting;
        {
            WorldReadLock lock;
            for (const CPoliticalActivist* activist : world->GetHiredActivists())
                if (activist->GetOwner() == -1 && activist->GetState() == state)
                    waiting.push_back(activist->GetId());
        }
        for (const int32_t activist : waiting) {
            if (FindOwnedMapIcon(activist, &IsQuestionMarkIconType) == -1) continue;
            game->SendActivistAssign(activist, IsRepIconType(token.iconType) ? 1 : 0);
            break;
        }
    }
}

// A picked icon becomes the selection; an activist still waiting to be placed turns the cursor
// into the drop pointer, one already placed (or unable to be) announces itself instead.
void SelectIcon(int32_t iconId)
{
    CMapIconManager* manager = GetMapIconManager();
    if (!manager) return;
    SelectMapIconRecord(*manager, iconId);
    GameMessageIcon icon;
    const char* cursor = "Arrow.png";
    if (FindMapIconRecord(*manager, iconId, icon) && IsActivistIconType(icon.iconType)) {
        classWorld* world = GetWorld();
        if (CPoliticalActivist* activist = world ? world->FindActivist(icon.ownerId) : nullptr) {
            if (activist->NeedsDrop() && !activist->IsDropped()) {
                cursor = "DropActivist.png";
            } else if (classGame* game = GetGame()) {
                game->PlayActivistSound(activist->GetKind());
            }
        }
    }
    if (g_shell) g_shell->SetCursorImage(cursor);
}

int32_t HandleKeyOrFocus(uint32_t code, uint32_t word, WPARAM first, LPARAM second)
{
    const uint32_t low = static_cast<uint32_t>(first) & 0xFFFF;
    if (low == kEscape && IsMainScreenShown()) {
        classWorld* world = GetWorld();
        if (world && world->IsCampaignOver()) return 1;
        if (code != kKeyPressed) return 1;
        const ShellWindowLink& windows = GetShellWindowLink();
        if (windows.mainChatBoxHidden && windows.mainChatBoxHidden()) {
            // The menu opened from the running game returns to it, not to the title menu.
            SetOptionsReturnWindow(nullptr);
            if (CBXPopupManager* popups = GetPopupManager()) popups->QueuePopup(kInGameMenuPopup, 0);
        } else {
            if (windows.toggleMainChatBox) windows.toggleMainChatBox(1);
        }
        return 1;
    }
    if (MWin* focus = MWin::GetFocus()) {
        if (focus->IsHiddenInTree()) {
            MWin::KillFocus();
            SendToMainScreen(word, first, second);
            return 1;
        }
        WPARAM keyed = first;
        // Keys below 0xFF that print nothing reach the focus window as their character.
        if (low < 0xFF && !std::isprint(static_cast<int>(low))) {
            const uint32_t character = VirtualKeyToCharacter(low);
            if (character != 0) keyed = (first & ~static_cast<WPARAM>(0xFFFF)) | (character & 0xFFFF);
        }
        if (MWin::SendMessage(focus, word, keyed, second) != 0) {
            PlayKeyClick();
            return 1;
        }
        SendToMainScreen(word, first, second);
        return 1;
    }
    return -1;   // no focus window: the caller goes on
}

} // namespace

void SetRootWindowShell(IRootWindowShell* shell) { g_shell = shell; }
IRootWindowShell* GetRootWindowShell() { return g_shell; }
int32_t GetRenderSwitch() { return g_renderSwitch; }

std::string ScreenShotPath(const std::string& userFolder, const std::string& title, int64_t seconds, int32_t format)
{
    static const char* const kExtensions[] = {"jpg", "bmp", "tga", "png", "dib"};
    const char* extension = format >= 0 && format < 5 ? kExtensions[format] : "";
    return userFolder + "\\ScreenShots\\" + title + "_" + std::to_string(seconds) + "." + extension;
}

bool TakeGameScreenShot()
{
    if (!g_shell) return false;
    static const int32_t kImageFormats[] = {D3DXIFF_JPG, D3DXIFF_BMP, D3DXIFF_TGA, D3DXIFF_PNG, D3DXIFF_DIB};
    const std::string folder = g_shell->GetUserFolder();
    _mkdir((folder + "\\ScreenShots").c_str());   // the path layer takes no trailing separator
    const int32_t format = g_shell->GetScreenShotFormat();
    if (format < 0 || format >= 5) return false;   // nothing to save it as
    const std::string path = ScreenShotPath(folder, g_shell->GetTitle(), static_cast<int64_t>(std::time(nullptr)), format);
    return g_shell->TakeScreenShot(path, kImageFormats[format]);
}

int32_t RootWindowEvent(MWin* window, uint32_t eventWord, WPARAM first, LPARAM second)
{
    const uint32_t code = eventWord >> 16;
    if (code >= kFirstMouseCode && code <= kLastMouseCode && IsLocked()) return 1;

    if (code >= kFirstControllerMessage && code <= kLastControllerMessage) {
        if (classGame* game = GetGame()) {
            if (game->OnGameMessage(code, first, reinterpret_cast<void*>(second)) != 0) return 1;
        }
    }

    if (code == kMovieEnded || code == kMovieSkipped) {
        if (SoundManager* sound = GetSoundManager()) sound->SuspendMusic(false);
        if (CBXPopupManager* popups = GetPopupManager())
            if (MWin* movie = popups->GetMovieWindow()) movie->Hide(1);
        return 1;
    }

    if (code == kCharacter) {
        if (IsLocked() && !ChatEntryHasFocus()) return 1;
        LRESULT ignored = 0;
        GiveToFocus(eventWord, first, second, &ignored);
        return 1;
    }

    if (code == kKeyReleased) {
        if (IsLocked()) return 1;
        bool handled = false;
        if (KeyCode(first) == kPrintScreen && g_shell) {
            TakeGameScreenShot();
            handled = true;
        }
        if ((static_cast<uint32_t>(first) & 0xFFFF) == kControlW) {
            g_renderSwitch = g_renderSwitch ? 0 : 1;
            handled = true;
        }
        LRESULT answer = 0;
        const bool taken = GiveToFocus(eventWord, first, second, &answer);
        if ((taken && answer == 1) || (!taken && handled)) return 1;
        return RunKeyBinding(KeyCode(first), static_cast<int32_t>(second), 0) ? 1 : 0;
    }

    if (code == kKeyPressed) {
        // Election night holds the user interface while it plays; Escape is the one key it hears:
        // the rest of the show (camera flights and state tints) runs through at once.
        if ((static_cast<uint32_t>(first) & 0xFFFF) == kEscape && !ChatEntryHasFocus()) {
            classWorld* world = GetWorld();
            if (world && world->IsElectionRunning()) {
                world->SetPresentationSkipped(true);
                return 1;
            }
        }
        if (IsLocked() && !ChatEntryHasFocus()) return 1;
        LRESULT answer = 0;
        if (GiveToFocus(eventWord, first, second, &answer) && answer != 0) {
            PlayKeyClick();
            return static_cast<int32_t>(answer);
        }
        if (!IsLocked()) {
            const uint32_t keyCode = KeyCode(first);
            int32_t modifiers = static_cast<int32_t>(second);
            const uint16_t held = g_shell ? g_shell->GetModifierWord() : 0;
            if ((held & MK_CONTROL) && keyCode != kControlKeyCode) modifiers += kControlBit;
            if ((held & MK_SHIFT) && keyCode != kShiftKeyCode) modifiers += kShiftBit;
            if (RunKeyBinding(keyCode, modifiers, 1)) {
                PlayKeyClick();
                return 1;
            }
        }
        return GameEventHandler(window, eventWord, first, second);
    }

    if (code == kToolTipRequest) {
        classToolTipWin* tip = GetToolTipWindow();
        // Nothing below the root answered for the position: no tip there.
        if (EnableToolTips && tip && !tip->IsHiddenInTree()) ShowToolTip(nullptr, 0, 0, 0);
        return 1;
    }
    return GameEventHandler(window, eventWord, first, second);
}

int32_t GameEventHandler(MWin* /*window*/, uint32_t eventWord, WPARAM first, LPARAM second)
{
    const uint32_t code = eventWord >> 16;
    int32_t answer = 0;
    if (code >= kFocusGained && code <= kKeyPressed) {
        const int32_t handled = HandleKeyOrFocus(code, eventWord, first, second);
        if (handled >= 0) return handled;
        if (AreGameWindowsCreated() && SendToMainScreen(eventWord, first, second) == 1) return 1;
    }

    if (code == kStateSelectedMessage) {
        if (auto* show = GetShellWindowLink().showStatePanel; show && HasMainScreen()) show(static_cast<int32_t>(first));
        return 1;
    }
    if (code == kIconSelectedMessage) {
        SelectIcon(static_cast<int32_t>(first));
        return 1;
    }
    if (code == kTokenDroppedMessage) {
        TokenArrived(static_cast<int32_t>(first));
        return 1;
    }
    if (code == kOpenTVShowMessage) {
        OpenTVShow(static_cast<int32_t>(first), static_cast<int32_t>(second));
        return 1;
    }
    if (code == kKeyPressed) {
        if (IsLocked()) return 1;
        const uint32_t low = static_cast<uint32_t>(first) & 0xFFFF;
        SoundManager* sound = GetSoundManager();
        if (low == kAddKey && sound) sound->RaiseMusicVolume(kMusicStep);
        if (low == kSubtractKey && sound) sound->LowerMusicVolume(kMusicStep);
        if (low == kControlF && g_shell) g_shell->ToggleFrameRateDisplay();
        LRESULT focusAnswer = 0;
        if (!GiveToFocus(eventWord, first, second, &focusAnswer) || focusAnswer == 0)
            RunKeyBinding(KeyCode(first), static_cast<int32_t>(second), 1);
        return 1;
    }
    return answer;
}
