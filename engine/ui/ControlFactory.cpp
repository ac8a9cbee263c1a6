// The control factory and the user window type registry.
#include "engine/ui/ControlFactory.h"

#include <map>
#include <memory>
#include <mutex>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/MWin.h"
#include "engine/ui/UiObjectRecord.h"
#include "engine/ui/classEFFrame.h"
// The 3-D view windows (layout types 39 and 40).
#include "engine/ui/CSceneViewWindow.h"

namespace {

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const unsigned char x = static_cast<unsigned char>(Upper(a[i])), y = static_cast<unsigned char>(Upper(b[i]));
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
    static char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
};

std::mutex g_userTypesLock;
std::map<std::string, std::unique_ptr<UserWindowType>, NoCaseLess> g_userTypes;

// Window types of the layout table that the factory treats apart.
enum : int32_t { kButton = 14, kListBox = 15, kFrame = 17, kFormattedText = 21, kFormattedListBox = 22,
                 kFont = 27, kDynamicFont = 28, kPictureBox = 29, kPictureFrame = 30 };

// A font record sets the text of its parent.
void ApplyFont(MWin* parent, UiObjectRecord& record)
{
    if (!parent) return;
    uint32_t format = 0x114;
    switch (parent->GetType()) {
    case kButton:
        if (record.left != 0 || record.top != 0) {
            format = (static_cast<uint32_t>(record.textAlign) & ~0x5u) + 0x110;
            record.textAlign = 0;
        }
        break;
    case kListBox: format = 0x20; break;
    case kFormattedText: case kFormattedListBox: format = 0x110; break;
    default: break;
    }
    parent->SetTextFormat(format | static_cast<uint32_t>(record.textAlign));
    parent->SetTextOption(record.hoverFontColor);
    parent->SetTextColor(record.fontColor);
    if (record.textBorder) {
        parent->SetTextOutline(1);
        parent->SetShadowOffset(1);
    }
    parent->SetDynamicFont(record.type == kDynamicFont ? 1 : 0, record.fontName.c_str(), record.fontHeight,
                           record.fontBold, record.fontItalic);
    std::string key;
    if (CDrawManager* draw = GetDrawManager())
        if (CFontManager* fonts = draw->GetFontManager())
            fonts->FindOrCreateFont(&key, record.fontName.c_str(), record.fontHeight, record.fontBold != 0,
                                    record.fontItalic != 0, true, false);
    if (record.textBorder) parent->SetShadowColor(record.textBorderColor);
    parent->SetFontName(key.c_str());
    parent->SetTextExtra(static_cast<int16_t>(record.left), static_cast<int16_t>(record.top));
}

MWin* CreateUserType(MWin* parent, MemManager* memory, UiObjectRecord& record)
{
    if (const UserWindowType* type = FindUserType(record.tag.c_str())) {
        record.type = type->typeId;
        if (!type->create) {
            EchoDebugMessage("EFUserType %s has no CreateFn", type->name.c_str());
            return nullptr;
        }
        return type->create(parent, memory, MWin::NextWindowId());
    }
    EchoDebugMessage("Unknown edit field %s type: %s", record.objId.c_str(), record.tag.c_str());
    auto* window = new MWin(parent);
    window->SetId(MWin::NextWindowId());
    return window;
}

} // namespace

MWin* CreateControlFromRecord(MWin* parent, MemManager* memory, UiObjectRecord& record, int32_t convertPosition)
{
    MWin* control = nullptr;
    switch (record.type) {
    case kFont:
    case kDynamicFont:
        ApplyFont(parent, record);
        return nullptr;
    case kFrame:
    case kPictureBox:
    case kPictureFrame: {
        auto* frame = new classEFFrame(parent);
        frame->SetId(MWin::NextWindowId());
        if (record.type == kFrame) frame->SetClickThrough(1);
        int32_t alpha = record.GetStateAlphaValue(1);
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
        if (record.type > 40) control = CreateUserType(parent, memory, record);
        break;
    }
    if (!control) return nullptr;

    int32_t left = record.left, top = record.top;
    if (convertPosition && !record.relativeToParent) {
        const POINT local = control->ScreenToLocal(left, top);
        left = local.x;
        top = local.y;
    }
    control->SetName(record.objId.c_str());
    control->SetType(static_cast<uint32_t>(record.type));
    control->SetPosition(static_cast<int16_t>(left), static_cast<int16_t>(top));
    control->SetSize(static_cast<int16_t>(record.width), static_cast<int16_t>(record.height));
    control->SetColorEnabled(record.hueShift);
    if (parent && !(parent->GetFlags() & 0x80)) control->ClearFlags(0x80);
    return control;
}

HRESULT RegisterUserType(const char* name, UserTypeCreateFn create)
{
    if (!name || !name[0]) return E_FAIL;
    std::lock_guard<std::mutex> guard(g_userTypesLock);
    if (g_userTypes.count(name)) return E_FAIL;
    auto type = std::make_unique<UserWindowType>();
    type->typeId = static_cast<int32_t>(g_userTypes.size()) + 43;
    type->name = name;
    type->create = create;
    g_userTypes.emplace(name, std::move(type));
    return S_OK;
}

const UserWindowType* FindUserType(const char* name)
{
    if (!name || !name[0]) return nullptr;
    std::lock_guard<std::mutex> guard(g_userTypesLock);
    auto it = g_userTypes.find(name);
    return it == g_userTypes.end() ? nullptr : it->second.get();
}

void ClearUserTypes()
{
    std::lock_guard<std::mutex> guard(g_userTypesLock);
    g_userTypes.clear();
}
