// The control factory and the user window type registry.
#include "engine/ui/ControlFactory.h"

#include <cstring>
#include <map>
#include <new>
#include <memory>
#include <mutex>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/ui/CCustomListGrid.h"
#include "engine/ui/CDial.h"
#include "engine/ui/CImageSelectWnd.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CScaledImageWin.h"
#include "engine/ui/CSimpleComboBox.h"
#include "engine/ui/CSlideShowFrame.h"
#include "engine/ui/CSpinner.h"
#include "engine/ui/Charts.h"
#include "engine/ui/EntryField.h"
#include "engine/ui/FormattedTextWin.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/MWin.h"
#include "engine/ui/PushButton.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/StaticText.h"
#include "engine/ui/UiObjectRecord.h"
#include "engine/ui/classEFFrame.h"
// The 3-D view windows (layout types 39 and 40).
#include "engine/ui/CSceneViewWindow.h"

namespace {

// Turns layout records into controls and keeps a registry of further window types by name.
// CreateControlFromRecord picks a case by record type: most cases make a window or reuse a part of
// the parent, which a shared tail then names, places and sizes, while font, list-entry and tab
// records only change the parent and yield null. Some numbers are looked up by the record's tag
// through FindUserType, so a type must be registered before its records are read. This ordering
// makes names differing only in ASCII case one key, and a mutex guards the map.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            // Comparing as unsigned char puts bytes above 0x7F after the ASCII ones, whether or
            // not plain char is signed.
            const unsigned char x = static_cast<unsigned char>(Upper(a[i])), y = static_cast<unsigned char>(Upper(b[i]));
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
    static char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
};

std::mutex g_userTypesLock;
// Each entry has its own allocation, so a pointer from FindUserType stays valid while more types
// are registered, until ClearUserTypes.
std::map<std::string, std::unique_ptr<UserWindowType>, NoCaseLess> g_userTypes;

// Window types of the layout table that the factory treats apart.
enum : int32_t { kFloat = 8, kString = 12, kStaticString = 13, kButton = 14, kListBox = 15, kListEntry = 16,
                 kFrame = 17, kSlider = 18, kScrollBar = 19, kTab = 20, kFormattedText = 21, kFormattedListBox = 22,
                 kCustomListBox = 23, kListGrid = 24, kStatusBar = 25, kComboBox = 26, kFont = 27, kDynamicFont = 28,
                 kPictureBox = 29, kPictureFrame = 30, kSlideShow = 31, kSpinner = 32, kScaledImage = 33,
                 kImageSelect = 34, kPictograph = 35, kPieBar = 36, kPieGraph = 37, kDial = 38 };

// Font records keep their colours with red and blue exchanged (red in the low byte, as the
// layout loader stores them); windows draw text in A-R-G-B.
uint32_t TextColourFromRecord(uint32_t c)
{
    // Alpha and green stay while the outer two bytes trade places: 0x80112233 becomes 0x80332211.
    // Applying it twice gives the first value back.
    return (c & 0xFF00FF00u) | ((c & 0x00FF0000u) >> 16) | ((c & 0x000000FFu) << 16);
}

// A font record sets the text of its parent.
void ApplyFont(MWin* parent, UiObjectRecord& record)
{
    if (!parent) return;
    uint32_t format = 0x114;
    switch (parent->GetType()) {
    case kButton:
        if (record.left != 0 || record.top != 0) {
            // A button font with an offset drops bits 0x1 and 0x4 from its alignment: 0x25 becomes
            // 0x20, plus 0x110 gives 0x130. The record's alignment is then zeroed, because the OR
            // in SetTextFormat below would bring the dropped bits back.
            format = (static_cast<uint32_t>(record.textAlign) & ~0x5u) + 0x110;
            record.textAlign = 0;
        }
        break;
    case kListBox: format = 0x20; break;
    case kFormattedText: case kFormattedListBox: format = 0x110; break;
    default: break;
    }
    parent->SetTextFormat(format | static_cast<uint32_t>(record.textAlign));
    parent->SetTextOption(TextColourFromRecord(record.hoverFontColor));
    parent->SetTextColor(TextColourFromRecord(record.fontColor));
    if (record.textBorder) {
        parent->SetTextOutline(1);
        parent->SetShadowOffset(1);
    }
    parent->SetDynamicFont(record.type == kDynamicFont ? 1 : 0, record.fontName.c_str(), record.fontHeight,
                           record.fontBold, record.fontItalic);
    // The key stays empty when there is no draw manager or font manager, and the parent then gets
    // an empty font name.
    std::string key;
    if (CDrawManager* draw = GetDrawManager())
        if (CFontManager* fonts = draw->GetFontManager())
            fonts->FindOrCreateFont(&key, record.fontName.c_str(), record.fontHeight, record.fontBold != 0,
                                    record.fontItalic != 0, true, false);
    if (record.textBorder) parent->SetShadowColor(TextColourFromRecord(record.textBorderColor));
    parent->SetFontName(key.c_str());
    parent->SetTextExtra(static_cast<int16_t>(record.left), static_cast<int16_t>(record.top));
}

// Lengths are compared first, so a prefix never matches; letters are folded by the same rule as
// the registry's keys.
bool SameNoCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (NoCaseLess::Upper(a[i]) != NoCaseLess::Upper(b[i])) return false;
    return true;
}

// A painter for pictures a record gives its parent (list rows, slider thumbs), reading from
// where the parent's own painter reads; null when it cannot be made.
CTexturePainter* MakeRecordPainter(const UiObjectRecord& record, MWin* imageSourceOf, const RECT& rect)
{
    auto* painter = new (std::nothrow) CTexturePainter;
    if (!painter) return nullptr;
    // This reference belongs to the caller, which must release the painter after handing it to the
    // list or slider.
    painter->AddRef();
    painter->SetName(record.objId.c_str());
    if (CTexturePainter* source = imageSourceOf ? imageSourceOf->GetPainter() : nullptr)
        painter->SetPackName(source->GetPackName().c_str());
    painter->SetDrawRect(rect);
    uint32_t mask = 0;
    painter->CreateStateTextures(&record, &mask);
    return painter;
}

// A list-entry record dresses its list.
void ApplyListEntry(MWin* parent, const UiObjectRecord& record)
{
    if (auto* list = dynamic_cast<ListBox*>(parent)) {
        // Set before the painter is made, so the line height holds even when the painter fails and
        // the function returns early.
        list->SetLineHeight(static_cast<int16_t>(record.height));
        CTexturePainter* painter = MakeRecordPainter(record, list, list->GetScreenRect());
        if (!painter) {
            EchoDebugMessage("EditFields - CreateListBoxEntry: Entry Texture Painter is NULL. Could not create texture tiles.");
            return;
        }
        list->SetHighlightPainter(painter);
        painter->Release();
        list->SetDirty();
        if (record.hueShift) list->SetColorEnabled(1);
    } else if (auto* custom = dynamic_cast<CCustomListBox*>(parent)) {
        // A custom list takes only the entry height and start position from the record; no
        // highlight painter is made for it.
        custom->SetEntryHeight(record.height);
        custom->SetStart(record.left, record.top);
    }
}

// A Tab record is the thumb of its parent slider (or of its parent scroll bar's slider).
void ApplyTab(MWin* parent, UiObjectRecord& record)
{
    Slider* slider = dynamic_cast<Slider*>(parent);
    if (auto* bar = dynamic_cast<ScrollBar*>(parent)) {
        slider = bar->GetSlider();
        // The record's position counts from the scroll bar, but the thumb offset counts from the
        // slider inside it, so the point goes through screen coordinates. If the slider starts 16
        // pixels below the bar's top, a record top of 20 becomes 4. The record itself is changed.
        const POINT screen = bar->LocalToScreen(record.left, record.top);
        const POINT local = slider->ScreenToLocal(screen.x, screen.y);
        record.left = local.x;
        record.top = local.y;
    } else if (slider) {
        slider->ShowThumb(1);
    }
    if (!slider) return;
    // The thumb's length runs along the slider's longer side: a 200 by 16 slider takes the
    // record's width, and a square one takes its height.
    const int32_t length = slider->GetWidth() > slider->GetHeight() ? record.width : record.height;
    slider->SetThumbLength(static_cast<int16_t>(length), static_cast<int16_t>(length));
    slider->SetThumbOffset(record.left, record.top);
    slider->SetThumbRect(RECT{0, 0, record.width, record.height});
    const POINT origin = slider->LocalToScreen(0, 0);
    // The picture source is the parent, so a thumb in a scroll bar reads from the bar's painter
    // and not from the slider's. The rectangle starts at the slider's origin; the record's offset
    // is passed separately above.
    CTexturePainter* painter =
        MakeRecordPainter(record, parent, RECT{origin.x, origin.y, origin.x + record.width, origin.y + record.height});
    // Without a painter the thumb keeps the length, offset and rectangle already set, and the
    // steps below still run.
    if (!painter) {
        EchoDebugMessage("EditFields:CreateDX: Tab Texture Painter is NULL. Could not create texture tiles.");
    } else {
        slider->SetThumbPainter(painter);
        painter->Release();
    }
    slider->SetDirty();
    slider->SetThumbTinted(record.hueShift);
    if (MWin* above = slider->GetParent()) above->UpdateBounds();
    else EchoDebugMessage("EditFields:CreateDX: Slider Parent is NULL");
}

void SetUpSlider(Slider* slider, const UiObjectRecord& record)
{
    slider->SetFlags(Slider::kAutoMove);
    slider->SetRange(record.maxValue, 0);
    slider->SetValue(0);
    slider->SetThumbLength(0, 0);
    // The direction comes from the record's shape, since the slider gets its size only later in
    // the shared tail. Equal sides count as vertical.
    slider->SetFlags(record.height < record.width ? Slider::kHorizontal : Slider::kVertical);
}

MWin* CreateButton(MWin* parent, const UiObjectRecord& record)
{
    // A button record in a scroll bar names one of its arrows.
    if (auto* bar = dynamic_cast<ScrollBar*>(parent)) {
        const bool horizontal = (bar->GetFlags() & ScrollBar::kHorizontal) != 0;
        const int32_t at = horizontal ? record.left : record.top;
        // The half of the bar in which the record starts picks the arrow: in a vertical bar 200
        // high, top 0 names the first button and top 184 the second. The bar already owns both, so
        // no window is made.
        const int32_t middle = (horizontal ? bar->GetWidth() : bar->GetHeight()) / 2;
        bar->SetButtonSize(static_cast<int16_t>(horizontal ? record.width : record.height));
        return at < middle ? static_cast<MWin*>(bar->GetFirstButton()) : static_cast<MWin*>(bar->GetSecondButton());
    }
    auto* button = new PushButton(parent, MWin::NextWindowId());
    // Only the tag "Button" turns the hover highlight on; other tags, "Checkbox" among them, leave
    // it off, and a button inside a combo box has it turned off again below.
    button->SetHoverHighlight(SameNoCase(record.tag, "Button") ? 1 : 0);
    if (auto* combo = dynamic_cast<CSimpleComboBox*>(parent)) {
        combo->SetButtonPart(button);
        button->SetHoverHighlight(0);
    } else if (auto* spinner = dynamic_cast<CSpinner*>(parent)) {
        const bool wide = spinner->GetWidth() > spinner->GetHeight();
        const int32_t at = wide ? record.left : record.top;
        const int32_t middle = (wide ? spinner->GetWidth() : spinner->GetHeight()) / 2;
        if (at < middle) {
            // In a spinner the fixed ids 1 for back and 0 for forward replace the id given at
            // construction. The side is chosen by the spinner's middle along its longer axis.
            button->SetId(1);
            spinner->SetBackButton(button);
        } else {
            button->SetId(0);
            spinner->SetForwardButton(button);
        }
    } else if (dynamic_cast<CImageSelectWnd*>(parent)) {
        button->SetId(CImageSelectWnd::ButtonIdFromName(record.objId.c_str()));
    }
    return button;
}

MWin* CreateUserType(MWin* parent, MemManager* memory, UiObjectRecord& record)
{
    if (const UserWindowType* type = FindUserType(record.tag.c_str())) {
        // The registered id replaces the number from the layout, so the shared tail stores 43 or
        // above as the control's type. This happens even when the entry has no create function.
        record.type = type->typeId;
        if (!type->create) {
            EchoDebugMessage("EFUserType %s has no CreateFn", type->name.c_str());
            return nullptr;
        }
        return type->create(parent, memory, MWin::NextWindowId());
    }
    EchoDebugMessage("Unknown edit field %s type: %s", record.objId.c_str(), record.tag.c_str());
    // An unknown tag still yields a plain window, so the record keeps its name, place and size on
    // screen.
    auto* window = new MWin(parent);
    window->SetId(MWin::NextWindowId());
    return window;
}

} // namespace

// A null return is not always a failure: records that only change their parent end that way too.
// The record's type, position and alignment may differ afterwards, so a caller that needs the
// loaded values must read them first.
MWin* CreateControlFromRecord(MWin* parent, MemManager* memory, UiObjectRecord& record, int32_t convertPosition)
{
    MWin* control = nullptr;
    bool reused = false;   // a part of its parent named by the record, not a new window
    switch (record.type) {
    case 2: case 3: case 4: case 5: case 6: case 7: case kFloat: case kString: {
        auto* field = new EntryField(parent, memory, MWin::NextWindowId());
        field->SetTextExtra(2, 2);
        field->SetMaxLength(record.maxValue);
        field->SetFixedLength(1);
        // Types 2 to 8 accept numbers; of the types in this case only kString, 12, stays free
        // text.
        if (record.type <= kFloat) field->SetNumeric(1);
        control = field;
        break;
    }
    case kStaticString: {
        auto* text = new StaticText(parent, memory, MWin::NextWindowId(), static_cast<uint32_t>(record.textAlign));
        text->SetTextExtra(0, 0);
        text->SetClickThrough(1);
        if (auto* combo = dynamic_cast<CSimpleComboBox*>(parent)) {
            combo->SetTextPart(text);
        } else if (auto* spinner = dynamic_cast<CSpinner*>(parent)) {
            text->SetId(3);
            spinner->SetTextWindow(text);
            spinner->SetClickThrough(0);
        }
        control = text;
        break;
    }
    case kButton:
        // CreateButton does not read this value; it is left in the record for the caller.
        if (SameNoCase(record.tag, "Checkbox")) record.minValue = 1;
        control = CreateButton(parent, record);
        reused = dynamic_cast<ScrollBar*>(parent) != nullptr;
        break;
    case kListBox:
    case kFormattedListBox: {
        auto* list = new ListBox(parent, memory, MWin::NextWindowId());
        list->SetLineHeight(14);
        if (record.type == kFormattedListBox) {
            list->SetFixedHeightItems(0);
            list->SetTextExtra(0, 0);
        }
        list->Clear();
        list->SetColumnCount(1);
        list->SetFlags(0x940000);
        if (auto* combo = dynamic_cast<CSimpleComboBox*>(parent)) {
            combo->SetListPart(list);
            // Cleared after the flags above are set, so nothing in them can leave multi-select on
            // in a combo box's list.
            list->ClearFlags(ListBox::kMultiSelect);
            list->Hide(1);
        }
        control = list;
        break;
    }
    case kListEntry:
        ApplyListEntry(parent, record);
        return nullptr;
    case kSlider:
        if (auto* bar = dynamic_cast<ScrollBar*>(parent)) {
            // The scroll bar already has its slider, so it is reused under a new id. SetUpSlider
            // is skipped, which leaves the range given to the bar alone.
            control = bar->GetSlider();
            control->SetId(MWin::NextWindowId());
            reused = true;
        } else {
            auto* slider = new Slider(parent, MWin::NextWindowId());
            SetUpSlider(slider, record);
            slider->ShowThumb(0);
            control = slider;
        }
        break;
    case kScrollBar: {
        auto* bar = new ScrollBar(parent, MWin::NextWindowId());
        // The parent is told of its bar only if it is one of these three kinds; under another
        // parent the bar is still created but not attached.
        if (auto* list = dynamic_cast<ListBox*>(parent)) list->SetScrollBar(bar);
        else if (auto* text = dynamic_cast<FormattedTextWin*>(parent)) text->SetScrollBar(bar);
        else if (auto* custom = dynamic_cast<CCustomListBox*>(parent)) custom->SetScrollBar(bar);
        bar->SetFlags(Slider::kAutoMove);
        bar->GetSlider()->SetFlags(Slider::kAutoMove);
        bar->SetRange(record.maxValue, 0);
        bar->SetValue(0);
        control = bar;
        break;
    }
    case kTab:
        ApplyTab(parent, record);
        return nullptr;
    case kFormattedText: control = new FormattedTextWin(parent, MWin::NextWindowId()); break;
    case kCustomListBox: control = new CCustomListBox(parent, MWin::NextWindowId()); break;
    case kListGrid: control = new CCustomListGrid(parent, MWin::NextWindowId()); break;
    case kStatusBar: {
        // The id returned here is dropped, so each status bar uses up two ids and its window
        // carries the second.
        MWin::NextWindowId();
        auto* bar = new Slider(parent, MWin::NextWindowId());
        bar->SetFlags(Slider::kInputIgnored);
        bar->ShowThumb(0);
        bar->SetFlags(Slider::kAutoMove);
        bar->SetRange(record.maxValue, 0);
        bar->SetValue(0);
        bar->SetThumbLength(0, 0);
        // A status bar is built as a slider that ignores input, and from here on the record and
        // the control both carry type 18 instead of 25.
        record.type = kSlider;
        control = bar;
        break;
    }
    case kComboBox: control = new CSimpleComboBox(parent, MWin::NextWindowId()); break;
    case kSlideShow: control = new CSlideShowFrame(parent); break;
    case kSpinner: control = new CSpinner(parent); break;
    case kScaledImage: control = new CScaledImageWin(parent); break;
    case kImageSelect: control = new CImageSelectWnd(parent); break;
    case kPictograph: control = new CPictoGraph(parent); break;
    case kPieBar: control = new CPieBar(parent); break;
    case kPieGraph: control = new CPieGraph(parent); break;
    case kDial: control = new CDial(parent); break;
    case kFont:
    case kDynamicFont:
        ApplyFont(parent, record);
        return nullptr;
    case kFrame:
    case kPictureBox:
    case kPictureFrame: {
        auto* frame = new classEFFrame(parent);
        frame->SetId(MWin::NextWindowId());
        if (auto* strip = dynamic_cast<CImageSelectWnd*>(parent)) strip->AddFrame(frame);
        if (record.type == kFrame) frame->SetClickThrough(1);
        int32_t alpha = record.GetStateAlphaValue(1);
        // Only a picture frame reads alpha 0 as fully opaque 255; a frame or picture box with 0
        // keeps 0.
        if (record.type == kPictureFrame && alpha == 0) alpha = 255;
        frame->SetFrameAlpha(static_cast<uint8_t>(alpha));
        control = frame;
        break;
    }
    case 0: case 9: case 10: case 11:
        control = CreateUserType(parent, memory, record);
        break;
    // The 3-D view windows.
    case 39:
        control = new CModelViewWindow(parent);
        control->SetId(MWin::NextWindowId());
        break;
    case 40:
        control = new CSceneViewWindow(parent);
        control->SetId(MWin::NextWindowId());
        break;
    default:
        // Numbers above 40 are looked up by tag like 0 and 9 to 11. Others without a case, such as
        // 1, create nothing and return null.
        if (record.type > 40) control = CreateUserType(parent, memory, record);
        break;
    }
    if (!control) return nullptr;
    // Windows made with a constructor of the parent alone take their id here.
    if (record.type >= kSlideShow && record.type <= kDial) control->SetId(MWin::NextWindowId());

    int32_t left = record.left, top = record.top;
    if (convertPosition && !record.relativeToParent) {
        // A reused part already has a position of its own: convert through its parent.
        const MWin* base = reused && control->GetParent() ? control->GetParent() : control;
        // A new control converts through itself, before SetPosition below moves it. With the
        // base's origin at screen (100, 50), a record at (130, 70) is placed at (30, 20).
        const POINT local = base->ScreenToLocal(left, top);
        left = local.x;
        top = local.y;
    }
    control->SetName(record.objId.c_str());
    // Read from the record only now, because the user-type and status-bar cases may have rewritten
    // it.
    control->SetType(static_cast<uint32_t>(record.type));
    control->SetPosition(static_cast<int16_t>(left), static_cast<int16_t>(top));
    control->SetSize(static_cast<int16_t>(record.width), static_cast<int16_t>(record.height));
    control->SetColorEnabled(record.hueShift);
    // A control loses flag 0x80 when its parent lacks it; one without a parent keeps whatever its
    // class set.
    if (parent && !(parent->GetFlags() & 0x80)) control->ClearFlags(0x80);
    return control;
}

HRESULT RegisterUserType(const char* name, UserTypeCreateFn create)
{
    if (!name || !name[0]) return E_FAIL;
    std::lock_guard<std::mutex> guard(g_userTypesLock);
    // Checked under the same lock as the insertion, so two threads cannot both register one name.
    // "Gauge" and "GAUGE" count as the same.
    if (g_userTypes.count(name)) return E_FAIL;
    auto type = std::make_unique<UserWindowType>();
    // The map's size gives the number: the first type gets 43, the third 45. Entries are never
    // removed singly, which keeps the ids unique.
    type->typeId = static_cast<int32_t>(g_userTypes.size()) + 43;
    type->name = name;
    // A null function is accepted here and reported only when a record asks for the type.
    type->create = create;
    g_userTypes.emplace(name, std::move(type));
    return S_OK;
}

const UserWindowType* FindUserType(const char* name)
{
    if (!name || !name[0]) return nullptr;
    std::lock_guard<std::mutex> guard(g_userTypesLock);
    auto it = g_userTypes.find(name);
    // The lock covers the search but not the use of the result, so the pointer must not be kept
    // past ClearUserTypes.
    return it == g_userTypes.end() ? nullptr : it->second.get();
}

void ClearUserTypes()
{
    std::lock_guard<std::mutex> guard(g_userTypesLock);
    // Frees each entry and starts the numbering at 43 again, so ids stored earlier may later stand
    // for another type.
    g_userTypes.clear();
}
