// The general window: layout, controls by index, event translation, key maps, frame updates.
#include "engine/ui/classEditFieldWin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/render/ResourceTasks.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CMessageData.h"
#include "engine/ui/CSpinner.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/EntryField.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/LayoutExpressions.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/ToolTips.h"
#include "engine/ui/classEFFrame.h"

namespace {

// Turns a layout's records into child controls and lets a screen drive them by index instead of by
// pointer. Names are tied to indices first; CreateControls then builds the children and files each
// named one under its index, where the by-index calls look it up. Notifications come back through
// GeneralCallback, which swaps the sender's window id for that index before HandleEvent sees it.
// Showing and hiding also switch the window's key map and run the screen's hooks. Windows that
// want a message every frame sit in one list, shared under a lock, from which the broadcast takes
// its receivers.
bool LessNoCase(const std::string& a, const std::string& b)
{
    auto upper = [](char c) { return static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c); };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (upper(a[i]) != upper(b[i])) return upper(a[i]) < upper(b[i]);
    return a.size() < b.size();
}

// Window types the callback and the access operations tell apart.
enum : uint32_t { kGeneralWindow = 1, kListBox = 15, kSlider = 18, kScrollBar = 19, kFormattedListBox = 22 };

// The frame-update list. Registration may come from any thread; the broadcast runs on the main
// thread and calls each window outside the lock, checking first that it is still listed, so a
// window that leaves the list (or is deleted) during the broadcast is not called, and one that
// joins is called from the next frame on.
std::recursive_mutex g_frameLock;
// Holds plain pointers without ownership, so a window has to take itself out before it is
// destroyed; the destructor does this through StopFrameUpdates.
std::vector<classEditFieldWin*> g_frameList;
bool g_broadcasting = false;

} // namespace

// The name map compares with LessNoCase, so control names that differ only in ASCII case share one
// entry. Virtual calls made here reach this class's own versions: a derived screen's OnHide does
// not run during construction, and DeactivateKeyMap does nothing because no key map is enabled
// yet.
classEditFieldWin::classEditFieldWin(MWin* parent) : MWin(parent), m_controlNames(LessNoCase)
{
    SetId(NextWindowId());
    DeactivateKeyMap();
    OnHide();
    MWin::Hide(0);
    SetPosition(0, 0);
    const SIZE screen = GetLayoutScreenSize();
    // Covers the layout screen, or takes 2 by 2 when no screen size is known, so the window never
    // starts with a zero or negative size.
    SetSize(static_cast<int16_t>(screen.cx > 0 ? screen.cx : 2), static_cast<int16_t>(screen.cy > 0 ? screen.cy : 2));
    SetCallback(GeneralCallback);
    SetType(kGeneralWindow);
}

// Leaves the frame list first, so that a broadcast finds the window gone from it before its
// members are torn down. The raw control pointers are cleared before the children they point to
// are deleted.
classEditFieldWin::~classEditFieldWin()
{
    StopFrameUpdates();
    // The task's completion callback captures this window. It is detached before the reference is
    // dropped, because the task may live on in the draw queue after the window is gone.
    if (m_packTask) {
        m_packTask->DetachNotify();
        m_packTask->Release();
        m_packTask = nullptr;
    }
    m_controlNames.clear();
    m_controls.clear();
    m_extraWindows.clear();
    m_records.reset();
    // The controls it built go with it rather than outliving it as orphans.
    DeleteAllChildren();
}

void classEditFieldWin::Initialize() { m_initialised = 1; }

// A window on one of the two standard key maps switches to the one that fits its new state, while
// a map with its own callback is left alone. m_isPopup has to be set first, since EnableKeyMap
// chooses by it.
void classEditFieldWin::BringToFront(int32_t on)
{
    m_isPopup = on;
    MWin::BringToFront(on);
    if (m_keyMapEnabled && (m_keyMapCallback == PopupKeyMapCallback || m_keyMapCallback == DefaultEditFieldKeyMapCallback))
        EnableKeyMap(1);
}

// Does nothing for a window that is already visible, has no records or does not use a layout. The
// order is visible, key map on, OnFirstShow while it is pending, then OnShow, so OnShow can rely
// on the first-show work. An OnFirstShow override that neither calls the base nor clears the flag
// runs again on the next show.
void classEditFieldWin::Show()
{
    if (!(GetFlags() & MWinFlag::Hidden) || !m_hasRecords || !m_usesLayout) return;
    MWin::Show();
    ActivateKeyMap();
    if (m_firstShowPending) OnFirstShow();
    OnShow();
}

// Unlike Show, this has no early exit: the key map is switched off and OnHide runs even when the
// window is already hidden, so an OnHide override must bear repeated calls.
int32_t classEditFieldWin::Hide(int32_t notifyParent)
{
    DeactivateKeyMap();
    OnHide();
    return MWin::Hide(notifyParent);
}

// Runs once per window. The flag is set before the layout is loaded, so a call made from within
// the loading returns at once. The texture pack is requested only when there is a draw manager and
// a layout name.
void classEditFieldWin::LoadLayout()
{
    if (m_layoutRequested) return;
    m_layoutRequested = 1;
    LoadWindowLayout(m_layoutName.c_str(), this);
    CDrawManager* draw = GetDrawManager();
    if (!draw || m_layoutName.empty()) return;
    auto* task = new (std::nothrow) CLoadTexturePack(m_layoutName.c_str(), [this] { SetPackLoaded(1); });
    if (!task) return;
    // This is the window's own reference, taken before the task is queued, so m_packTask stays
    // valid however soon the queue is done with it.
    task->AddRef();
    if (!task->RefusesFollowUp()) draw->QueueTask(task);
    // The window keeps its reference so that it can detach itself if it goes first.
    m_packTask = task;
}

// Meant to be asked repeatedly: the first call with a layout and records present initialises the
// window, and later ones only check the resources. The base OnResourcesPending sets
// m_waitingForResources, which keeps it from being called again on each poll; an override has to
// set it too to get the same effect.
int32_t classEditFieldWin::IsReady()
{
    if (!m_usesLayout || !m_hasRecords) return 0;
    if (!IsInitialized()) Initialize();
    if (AreResourcesReady()) return 1;
    if (!m_waitingForResources) OnResourcesPending();
    return 0;
}

// An override that does not call this one takes over the duty to release the data.
void classEditFieldWin::ReceiveMessageData(CMessageData* data)
{
    if (data) data->Release();
}

int32_t classEditFieldWin::CoversScreen()
{
    const SIZE screen = GetLayoutScreenSize();
    return GetWidth() >= screen.cx && GetHeight() >= screen.cy ? 1 : 0;
}

// Binds the map again on every show, because maps are found by name and the standard ones are
// shared: another window may have bound the same map to itself since SetKeyMap ran.
void classEditFieldWin::ActivateKeyMap()
{
    CKeyMapManager* keys = GetKeyMapManager();
    if (!keys || !m_keyMapEnabled || m_keyMapName.empty()) return;
    keys->ActivateMap(m_keyMapName.c_str(), 0);
    keys->BindKeyMap(m_keyMapName.c_str(), this, m_keyMapCallback);
}

void classEditFieldWin::DeactivateKeyMap()
{
    CKeyMapManager* keys = GetKeyMapManager();
    if (!keys || !m_keyMapEnabled || m_keyMapName.empty()) return;
    keys->DeactivateMap(m_keyMapName.c_str());
}

// Lets a screen refresh itself while it is visible, where Show would return early. A window that
// was never initialised is skipped.
void classEditFieldWin::RerunOnShow()
{
    if (IsInitialized()) OnShow();
}

void classEditFieldWin::StartFrameUpdates()
{
    std::lock_guard<std::recursive_mutex> guard(g_frameLock);
    // The search keeps a window listed at most once, so repeated calls do not bring it several
    // messages per frame.
    if (std::find(g_frameList.begin(), g_frameList.end(), this) == g_frameList.end()) g_frameList.push_back(this);
    m_frameUpdates = 1;
}

void classEditFieldWin::StopFrameUpdates()
{
    std::lock_guard<std::recursive_mutex> guard(g_frameLock);
    g_frameList.erase(std::remove(g_frameList.begin(), g_frameList.end(), this), g_frameList.end());
    m_frameUpdates = 0;
}

// Works from a copy of the list, so handlers may start or stop updates without upsetting the loop.
// The lock is recursive and is not held while a window handles its message.
void classEditFieldWin::BroadcastFrameUpdate(float seconds)
{
    std::vector<classEditFieldWin*> snapshot;
    {
        std::lock_guard<std::recursive_mutex> guard(g_frameLock);
        // A handler that starts another broadcast gets here with the flag still set and returns,
        // which prevents endless nesting.
        if (g_broadcasting) return;
        g_broadcasting = true;
        snapshot = g_frameList;
    }
    const double ms = static_cast<double>(seconds) * 1000.0;
    // Fractions are cut off: 0.0166 seconds gives 16. Zero, negative, NaN and too large times all
    // give 0, because the conversion to an unsigned integer is defined only for values within its
    // range.
    const WPARAM elapsed = (ms > 0.0 && ms < 4294967295.0) ? static_cast<WPARAM>(static_cast<uint32_t>(ms)) : 0;
    for (classEditFieldWin* window : snapshot) {
        {
            std::lock_guard<std::recursive_mutex> guard(g_frameLock);
            // Compares the pointer without following it, since the window may have been deleted by
            // an earlier receiver in this same loop.
            if (std::find(g_frameList.begin(), g_frameList.end(), window) == g_frameList.end()) continue;
        }
        if (window->IsHiddenInTree()) continue;
        MWin::SendMessage(window, MWinMsg::Word(MWinMsg::FrameUpdate), elapsed, 0);
    }
    std::lock_guard<std::recursive_mutex> guard(g_frameLock);
    g_broadcasting = false;
}

void classEditFieldWin::SetControlToolTip(int32_t index, const char* text)
{
    MWin* control = GetControl(index);
    if (!control) return;
    // An empty text is stored as null, which GeneralCallback takes to mean that there is no tip.
    // The pass-through flag is dropped below for a null text as well, and clearing the tip does
    // not bring it back.
    control->SetToolTipText(text && text[0] ? text : nullptr);
    if (control->GetFlags() & MWinFlag::PassThrough) {
        control->ClearFlags(MWinFlag::PassThrough);
        UpdateTransparency();
    }
}

// The default answers for a screen that does not override this. Mouse events and button clicks
// count as handled; Escape and Enter are reported as unhandled, and other keys go to the key
// target's own callback. Overrides receive the control index in the low half of codeWord when the
// sender is one of the indexed controls.
int32_t classEditFieldWin::HandleEvent(MWin*, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    switch (code) {
    case MWinMsg::MouseMove:
    case MWinMsg::LeftClick:
    case MWinMsg::RightClick:
    case MWinMsg::Wheel:
    case MWinMsg::ButtonClicked:
        return 1;
    case MWinMsg::Character:
    case MWinMsg::KeyDown: {
        // Strips the bits outside the key number before comparing, while the target below still
        // receives the unstripped value.
        const uint32_t key = static_cast<uint32_t>(first) & MWinKey::NumberMask & 0xFFFF;
        if (key == MWinKey::Escape || key == MWinKey::Enter) return 0;
        MWin* target = GetKeyTarget();
        return target ? static_cast<int32_t>(MWin::CallOwnCallback(target, codeWord, first, second)) : 0;
    }
    default:
        return 0;
    }
}

// Installed by the constructor on the window itself, which is what makes the cast valid. The low
// 16 bits of codeWord carry the sender's id: a click from the control filed under index 3 reaches
// HandleEvent as the click code with 3 in that place. An id that matches no indexed control leaves
// codeWord as it came.
int32_t classEditFieldWin::GeneralCallback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second)
{
    auto* self = static_cast<classEditFieldWin*>(window);
    int32_t index = -1;
    MWin* control = self->FindControlById(static_cast<uint16_t>(codeWord & 0xFFFF), &index);
    if (control) {
        uint32_t code = MWinMsg::CodeOf(codeWord);
        const uint32_t type = control->GetType();
        switch (code) {
        case MWinMsg::Wheel:
            // The slider or bar reacts to the wheel first; the screen still gets the event
            // afterwards, with the index.
            if (type == kSlider || type == kScrollBar) MWin::CallOwnCallback(control, codeWord, first, second);
            break;
        case MWinMsg::ValueChanged:
            // Slider and scroll bar changes get a code of their own, so HandleEvent can tell them
            // from value changes of other controls.
            if (type == kSlider || type == kScrollBar) code = 0x8301;
            break;
        case 0x802E:
        case 0x802F:
        case 0x8041:
            // These three codes reach HandleEvent only from the two list box types; from other
            // indexed controls they are answered as handled here.
            if (type != kListBox && type != kFormattedListBox) return 1;
            break;
        case MWinMsg::ToolTipQuery: {
            const char* text = control->GetToolTipText();
            if (!text) return 0;
            IToolTipPresenter* tips = GetToolTipPresenter();
            if (tips && AreToolTipsEnabled()) {
                const POINT local = MWinMsg::UnpackPoint(second);
                const POINT at = control->LocalToScreen(local.x, local.y);
                const SIZE screen = GetLayoutScreenSize();
                // The text may take up to a quarter of the screen width, 480 on a screen 1920
                // wide. The tip is placed near the control only after this call, because its size
                // is known only once the text is laid out. If it cannot be shown, the query goes
                // on to HandleEvent.
                if (tips->ShowToolTip(text, at.x, at.y, screen.cx / 4)) {
                    tips->PlaceToolTipNear(control->GetScreenRect(), screen.cx, screen.cy);
                    return 1;
                }
            }
            break;
        }
        default:
            break;
        }
        codeWord = MWinMsg::Word(code, static_cast<uint32_t>(index));
    }
    return self->HandleEvent(self, codeWord, first, second);
}

void classEditFieldWin::SetLayoutName(const char* fileName) { ResolveLayoutName(m_layoutName, fileName); }

// The copy is made only if SetOwnsRecords was called before this. An empty or null list replaces
// the records but leaves m_hasRecords as it was.
size_t classEditFieldWin::SetLayoutRecords(UiObjectRecordListPtr records)
{
    if (records && m_ownsRecords) records = std::make_shared<const UiObjectRecordList>(*records);
    m_records = std::move(records);
    const size_t count = m_records ? m_records->size() : 0;
    if (count) m_hasRecords = 1;
    return count;
}

// Searches depth first and returns the first match in child order; the window itself is not
// tested. The comparison is case-sensitive, unlike the lookup in m_controlNames.
MWin* classEditFieldWin::FindDescendant(const char* name)
{
    if (!name) return nullptr;
    std::vector<MWin*> pending;
    // Children are pushed last to first, so that the first child is taken from the back of the
    // list first.
    for (unsigned i = GetChildCount(); i-- > 0;)
        if (MWin* child = GetChild(i)) pending.push_back(child);
    while (!pending.empty()) {
        MWin* window = pending.back();
        pending.pop_back();
        if (std::strcmp(window->GetName(), name) == 0) return window;
        for (unsigned i = window->GetChildCount(); i-- > 0;)
            if (MWin* child = window->GetChild(i)) pending.push_back(child);
    }
    return nullptr;
}

void classEditFieldWin::CreatePainter(MWin* control, const UiObjectRecord& record, bool packed)
{
    auto* painter = new (std::nothrow) CTexturePainter;
    if (!painter) {
        EchoDebugMessage("EditFields:CreateDX: Failed to create texture painter for new window");
        return;
    }
    // A local reference covers the set-up and is dropped at the end, once the control has been
    // given the painter. A failed allocation leaves the control in place without a painter.
    painter->AddRef();
    control->SetDirty();
    painter->SetName(control->GetName());
    if (packed) painter->SetPackName(m_layoutName.c_str());
    painter->SetDrawRect(control->GetScreenRect());
    CTexturePainter::ImageLayout layout;
    // The order is fixed by the layout's value array, and the single scaleImage setting fills both
    // of the last two slots.
    const int32_t values[10] = {record.tileStartX, record.tileStartY, record.tileEndX, record.tileEndY, record.sliceX,
                                record.sliceY,     record.tileX,      record.tileY,    record.scaleImage, record.scaleImage};
    std::copy(values, values + 10, layout.values);
    layout.rotation = record.rotation;
    painter->SetImageLayout(layout);
    uint32_t mask = 0;
    // Types 30 and 31 get no state textures, so their mask consists of bit 0x10 alone; type 29
    // gets its textures and that bit as well.
    if (record.type != 30 && record.type != 31) painter->CreateStateTextures(&record, &mask);
    if (record.type >= 29 && record.type <= 31) mask |= 0x10;
    control->SetStateMask(mask);
    control->SetPainter(painter);
    painter->Release();
}

// SetControlName has to be called for the names before this, because the slots are sized and
// filled from the map here. The result counts the records, including those for which no control
// could be made. A window that does not use its layout gets the count and no controls.
size_t classEditFieldWin::CreateControls()
{
    if (!m_records || m_records->empty()) return 0;
    if (!m_usesLayout) return m_records->size();

    // The tool-tip table named like the layout file.
    std::string table = m_layoutName;
    // Reduces the path to its bare name: "ui/login.kvpack" becomes "login". Without a table of
    // that name, tips is set to null and the lookups below are skipped.
    const size_t slash = table.find_last_of("/\\");
    if (slash != std::string::npos) table.erase(0, slash + 1);
    const size_t dot = table.rfind('.');
    if (dot != std::string::npos) table.erase(dot);
    const StringTableManager* tips = GetToolTipTables();
    if (tips && !tips->HasTable(table.c_str())) tips = nullptr;
    const bool packed = m_layoutName.find(".kvpack") != std::string::npos;

    int32_t slots = 0;
    for (const auto& [name, index] : m_controlNames) slots = std::max(slots, index + 1);
    // Sized by the highest index, not just by the number of names: indices 0, 2 and 7 need eight
    // slots. Slots that no control fills stay null, which GetControl passes on to its callers.
    m_controls.assign(static_cast<size_t>(std::max<int32_t>(slots, static_cast<int32_t>(m_controlNames.size()))), nullptr);

    const UiObjectRecordListPtr records = m_records;   // kept alive while the controls are made
    for (const UiObjectRecord& source : *records) {
        UiObjectRecord record = source;
        // The parent is sought among the windows built so far, so a record has to come after its
        // parent's record; otherwise its control is put directly under this window.
        MWin* parent = FindDescendant(record.parentId.c_str());
        if (!parent) parent = this;
        MWin* control = CreateControlFromRecord(parent, m_memory, record, parent != this ? 1 : 0);
        if (!control) continue;
        auto named = m_controlNames.find(control->GetName());
        // A control whose name has no index is still created, but the by-index calls cannot reach
        // it. If two controls carry the same name, the later one takes the slot.
        if (named != m_controlNames.end() && named->second >= 0) m_controls[static_cast<size_t>(named->second)] = control;
        if (tips) {
            if (const BXCHAR* text = tips->GetString(table.c_str(), control->GetName(), true, false)) {
                control->SetToolTipText(text);
                control->ClearFlags(MWinFlag::PassThrough);
            }
        }
        if (record.flags & UiObjectRecord::kWantsPainter) CreatePainter(control, record, packed);
        if (record.flags & UiObjectRecord::kStartHidden) control->Hide(1);
    }
    return records->size();
}

void classEditFieldWin::ApplyRecordsByName(const UiObjectRecordList& records, MWin* window)
{
    ::ApplyRecordsByName(records, window);
}

// Setting a known name again replaces its index. Negative indices are refused because the index is
// later used as a position in m_controls.
void classEditFieldWin::SetControlName(const char* name, int32_t index)
{
    if (!name || index < 0) return;
    m_controlNames[name] = index;
}

MWin* classEditFieldWin::FindControlById(uint16_t id, int32_t* index)
{
    for (size_t i = 0; i < m_controls.size(); ++i) {
        if (m_controls[i] && m_controls[i]->GetId() == id) {
            if (index) *index = static_cast<int32_t>(i);
            return m_controls[i];
        }
    }
    if (index) *index = -1;
    return nullptr;
}

// A null or empty name disables the key map for this window and leaves the manager untouched. An
// existing map of that name gets the new table and is bound to this window; otherwise one is
// created. Only the pointer to the table is kept here, so the table has to outlive its use.
void classEditFieldWin::SetKeyMap(const char* name, const IMKey* table, KeyMapCallback callback)
{
    m_keyMapName = name ? name : "";
    m_keyMapCallback = callback;
    m_keyMapTable = table;
    m_keyMapEnabled = m_keyMapName.empty() ? 0 : 1;
    CKeyMapManager* keys = GetKeyMapManager();
    if (!keys || m_keyMapName.empty()) return;
    if (CKeyMap* map = keys->FindKeyMap(m_keyMapName.c_str())) {
        map->SetBindings(table);
        map->Bind(this, callback);
    } else {
        // The last argument is the bitwise complement of the window id, a different negative
        // number for each id: 5 gives -6.
        keys->CreateKeyMap(m_keyMapName.c_str(), callback, this, table, ~static_cast<int32_t>(GetId()));
    }
}

void classEditFieldWin::EnableKeyMap(int32_t on)
{
    if (on) {
        if (m_isPopup) SetKeyMap(kPopupKeyMapName, kPopupKeyMapTable, PopupKeyMapCallback);
        else SetKeyMap(kDefaultEditFieldKeyMapName, kDefaultEditFieldKeyMapTable, DefaultEditFieldKeyMapCallback);
    } else {
        // Forgets the map without telling the manager. DeactivateKeyMap needs the name and the
        // enabled flag, so it has to run before this if the map is active.
        m_keyMapName.clear();
        m_keyMapCallback = nullptr;
        m_keyMapTable = nullptr;
        m_keyMapEnabled = 0;
    }
}

// Turning it on also reaches the nested general windows, so that their first-show work is
// repeated; turning it off affects this window alone. The cast below relies on the type that this
// class's constructor sets.
void classEditFieldWin::ResetFirstShow(int32_t on)
{
    m_firstShowPending = on;
    if (!on) return;
    std::vector<MWin*> nested;
    CollectByType(kGeneralWindow, nested);
    for (MWin* window : nested)
        if (window != this) static_cast<classEditFieldWin*>(window)->m_firstShowPending = 1;
}

// ---- control access by index ----

MWin* classEditFieldWin::GetControl(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_controls.size()) return nullptr;
    return m_controls[static_cast<size_t>(index)];
}

int32_t classEditFieldWin::SetControlText(int32_t index, const char* text)
{
    MWin* control = GetControl(index);
    if (!control) return 0;
    control->SetText(text);
    return 1;
}

// With isSigned 0 the same bits are read as unsigned, so -1 is shown as 4294967295. A suffix
// follows after a space, as in "12 km"; text beyond the buffer is cut off by snprintf.
int32_t classEditFieldWin::SetControlNumber(int32_t index, int32_t number, int32_t isSigned, const char* suffix)
{
    MWin* control = GetControl(index);
    if (!control) return 0;
    char text[96];
    const bool withSuffix = suffix && suffix[0];
    if (isSigned)
        std::snprintf(text, sizeof text, withSuffix ? "%ld %s" : "%ld", static_cast<long>(number), suffix);
    else
        std::snprintf(text, sizeof text, withSuffix ? "%lu %s" : "%lu", static_cast<unsigned long>(static_cast<uint32_t>(number)), suffix);
    control->SetText(text);
    return 1;
}

// Works on frame controls only and answers 0 for others. A null name clears the picture, and a
// name that does not resolve to a path is used as given.
int32_t classEditFieldWin::SetControlImage(int32_t index, const char* fileName, int32_t)
{
    auto* frame = dynamic_cast<classEFFrame*>(GetControl(index));
    if (!frame) return 0;
    if (!fileName) {
        frame->SetPictureFrame(static_cast<const char*>(nullptr));
        return 1;
    }
    const std::string mapped = ResolveResourcePath(fileName);
    frame->SetPictureFrame(mapped.empty() ? fileName : mapped.c_str());
    return 1;
}

int32_t classEditFieldWin::SetControlGraphic(int32_t index, CGraphicWrapper* graphic, int32_t options)
{
    auto* frame = dynamic_cast<classEFFrame*>(GetControl(index));
    if (!frame) return 0;
    frame->SetPictureFrame(graphic, options);
    return 1;
}

int32_t classEditFieldWin::SetControlColor(int32_t index, uint32_t argb)
{
    MWin* control = GetControl(index);
    if (!control) return 0;
    control->SetColorARGB(argb);
    return 1;
}

int32_t classEditFieldWin::SetControlTextColor(int32_t index, uint32_t argb)
{
    MWin* control = GetControl(index);
    if (!control) return 0;
    control->SetTextColor(argb);
    return 1;
}

// Packs the parts in the order alpha, red, green, blue: 255, 128, 0 with alpha 255 becomes
// 0xFFFF8000. Only the low 8 bits of each part count, so 256 acts as 0.
int32_t classEditFieldWin::SetControlTextColorRGBA(int32_t index, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return SetControlTextColor(index, ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF));
}

int32_t classEditFieldWin::SetControlDisabled(int32_t index, int32_t disabled, int32_t dim)
{
    MWin* control = GetControl(index);
    if (!control) return 0;
    control->SetDisabled(disabled, dim);
    return 1;
}

// The second argument works opposite to the method's name: non-zero hides, 0 shows. With ofParent
// the call acts on the control's parent, and so on its siblings too.
int32_t classEditFieldWin::SetControlVisible(int32_t index, int32_t hide, int32_t ofParent)
{
    MWin* control = GetControl(index);
    if (!control) return 0;
    MWin* target = (ofParent && control->GetParent()) ? control->GetParent() : control;
    if (hide) target->Hide(1);
    else target->Show();
    return 1;
}

// Keeps two flags in step, Latched before the redraw and Checked after it, and gives the node
// state 2 for on and 1 for off. IsControlChecked accepts either flag.
int32_t classEditFieldWin::SetControlChecked(int32_t index, int32_t on)
{
    MWin* control = GetControl(index);
    if (!control) return 0;
    control->ClearFlags(MWinFlag::HoverHighlight);
    if (on) control->SetFlags(MWinFlag::Latched);
    else control->ClearFlags(MWinFlag::Latched);
    control->SetNodeState(on ? 2 : 1);
    control->Redraw();
    if (on) control->SetFlags(MWinFlag::Checked);
    else control->ClearFlags(MWinFlag::Checked);
    control->SetNodeState(on ? 2 : 1);
    return 1;
}

int32_t classEditFieldWin::IsControlChecked(int32_t index)
{
    MWin* control = GetControl(index);
    if (!control) return 0;
    if (control->GetFlags() & MWinFlag::Latched) return 1;
    return (control->GetFlags() & MWinFlag::Checked) ? 1 : 0;
}

// Reaches windows by name, so it also works for those that have no index.
int32_t classEditFieldWin::SetChildText(const char* name, const char* text)
{
    MWin* window = FindDescendant(name);
    if (!window) return 0;
    window->SetText(text);
    return 1;
}

// ---- entry fields, sliders, scroll bars and spinners by index ----

int32_t classEditFieldWin::SetEntryText(int32_t index, const char* text, int32_t maxLength)
{
    MWin* control = GetControl(index);
    if (!control) return 0;
    auto* field = dynamic_cast<EntryField*>(control);
    // The maximum is applied before the text, so that the text goes into the buffer at its new
    // size. Controls that are not entry fields skip this and still get the text.
    if (field && field->GetBuffer() && maxLength > 0) field->SetMaxLength(maxLength);
    control->SetText(text);
    return 1;
}

// Hands out the field's own buffer, not a copy, so the pointer should not be kept across a call
// that changes the field.
const char* classEditFieldWin::GetEntryText(int32_t index)
{
    auto* field = dynamic_cast<EntryField*>(GetControl(index));
    return field ? field->GetBuffer() : nullptr;
}

int32_t classEditFieldWin::SetControlReadOnly(int32_t index, int32_t on)
{
    auto* field = dynamic_cast<EntryField*>(GetControl(index));
    if (!field) return 0;
    field->SetReadOnly(on);
    return 1;
}

int32_t classEditFieldWin::SetControlPosition(int32_t index, int32_t position)
{
    MWin* control = GetControl(index);
    if (auto* slider = dynamic_cast<Slider*>(control)) slider->SetValue(position);
    else if (auto* bar = dynamic_cast<ScrollBar*>(control)) bar->SetValue(position);
    else return 0;
    return 1;
}

int32_t classEditFieldWin::SetControlRange(int32_t index, int32_t maximum, int32_t steps)
{
    MWin* control = GetControl(index);
    if (auto* slider = dynamic_cast<Slider*>(control)) slider->SetRange(maximum, steps);
    else if (auto* bar = dynamic_cast<ScrollBar*>(control)) bar->SetRange(maximum, steps);
    else return 0;
    return 1;
}

int32_t classEditFieldWin::SetControlScrollRange(int32_t index, int32_t position, int32_t maximum, int32_t steps)
{
    // Raises the maximum rather than cutting the position: position 12 with maximum 10 gives a
    // range of 12. The range is set before the position, so the position is applied to the new
    // range.
    if (maximum < position) maximum = position;
    if (!SetControlRange(index, maximum, steps)) return 0;
    return SetControlPosition(index, position);
}

// A result of 0 can mean position 0 or a control that is neither a slider nor a scroll bar.
int32_t classEditFieldWin::GetControlPosition(int32_t index)
{
    MWin* control = GetControl(index);
    if (auto* slider = dynamic_cast<Slider*>(control)) return slider->GetValue();
    if (auto* bar = dynamic_cast<ScrollBar*>(control)) return bar->GetSlider()->GetValue();
    return 0;
}

int32_t classEditFieldWin::SetControlSliderOption(int32_t index, int32_t on)
{
    MWin* control = GetControl(index);
    auto apply = [on](MWin* window) {
        if (on) window->SetFlags(Slider::kInputIgnored);
        else window->ClearFlags(Slider::kInputIgnored);
    };
    if (auto* slider = dynamic_cast<Slider*>(control)) {
        apply(slider);
    } else if (auto* bar = dynamic_cast<ScrollBar*>(control)) {
        // A scroll bar contains a slider of its own, so both get the flag; otherwise one of them
        // would still lack it.
        apply(bar->GetSlider());
        apply(bar);
    } else {
        return 0;
    }
    return 1;
}

int32_t classEditFieldWin::SetSpinnerValue(int32_t index, int32_t value)
{
    auto* spinner = dynamic_cast<CSpinner*>(GetControl(index));
    return spinner ? spinner->SetIndex(value) : 0;
}

int32_t classEditFieldWin::SetSpinnerItems(int32_t index, const std::vector<std::string>& items, int32_t selection,
                                           int32_t clearFirst)
{
    auto* spinner = dynamic_cast<CSpinner*>(GetControl(index));
    if (!spinner) return 0;
    if (clearFirst) spinner->ClearStrings();
    // The items go in before the selection is set, because the selection is an index into them.
    // Without clearFirst the strings already there are not cleared.
    spinner->AddStrings(items, 0);
    spinner->SetIndex(selection);
    return 1;
}

// A numeric spinner answers with its value, others with the index of the selected item.
int32_t classEditFieldWin::GetSpinnerValue(int32_t index)
{
    auto* spinner = dynamic_cast<CSpinner*>(GetControl(index));
    if (!spinner) return -1;
    return spinner->IsNumeric() ? spinner->GetValue() : spinner->GetIndex();
}
