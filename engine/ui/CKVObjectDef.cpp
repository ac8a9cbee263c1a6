// Layout object definitions: the tree, its lookups, and the records the layout loader reads.
#include "engine/ui/CKVObjectDef.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/ui/CKVPackManager.h"
#include "platform/d3d9/D3DXTexture.h"

namespace {

// Answers questions about a layout object from its own properties and its list of events. The
// getters for a look find an event by name or state number, read its keys, and fall back on the
// normal look, "Mouse away" or else "Default", where their own rules allow it. The order of the
// events matters, because custom events are numbered by it. Pictures are measured through a pack
// or a folder, as one program-wide flag says, so the flag and the source text must be set before a
// rectangle is asked for that takes its size from a picture.
std::atomic<bool> g_imagesFromPack{false};

// Names outside this list count as custom events, and so does an event without a name, since null
// equals nothing. Adding a name here could renumber the custom events and with them the states
// from 6 up.
const char* const kFixedEvents[] = {"Default", "Mouse away", "Mouse over", "Mouse down", "Hide"};

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Exchanges the red and blue bytes of a packed A-R-G-B colour.
DWORD SwapRedBlue(DWORD c)
{
    // Alpha and green stay in place while the red and blue bytes trade places: 0xFF112233 becomes
    // 0xFF332211.
    return (c & 0xFF00FF00u) | ((c & 0x00FF0000u) >> 16) | ((c & 0x000000FFu) << 16);
}

} // namespace

CKVObjectDef::~CKVObjectDef()
{
    for (CKVEventDef* event : m_events) delete event;
    m_events.clear();
    // Children are taken apart level by level, so a deep tree never deepens the stack.
    std::vector<CKVObjectDef*> doomed(m_children.begin(), m_children.end());
    m_children.clear();
    while (!doomed.empty()) {
        CKVObjectDef* object = doomed.back();
        doomed.pop_back();
        doomed.insert(doomed.end(), object->m_children.begin(), object->m_children.end());
        // The grandchildren are already on the list, so the object gives them up before it is
        // deleted; otherwise its destructor would delete them as well.
        object->m_children.clear();
        delete object;
    }
}

bool CKVObjectDef::EqualNoCase(const char* a, const char* b)
{
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (AsciiUpper(*a) != AsciiUpper(*b)) return false;
    return *a == *b;
}

bool CKVObjectDef::IsFixedEventName(const char* name)
{
    for (const char* fixed : kFixedEvents)
        if (EqualNoCase(name, fixed)) return true;
    return false;
}

const char* CKVObjectDef::GetObjId() const { return GetString("OBJID", static_cast<const char*>(nullptr)); }
const char* CKVObjectDef::GetTag() const { return GetString("TAG", static_cast<const char*>(nullptr)); }

bool CKVObjectDef::IsTag(const char* name) const { return EqualNoCase(GetTag(), name); }

CKVObjectDef* CKVObjectDef::FindById(const char* id)
{
    if (!id) return nullptr;
    std::vector<CKVObjectDef*> pending{this};
    while (!pending.empty()) {
        CKVObjectDef* object = pending.back();
        pending.pop_back();
        const char* own = object->GetObjId();
        if (!own) continue;                            // hides its descendants
        if (EqualNoCase(own, id)) return object;
        // The last child is pushed first, so the first child is popped next and its whole branch
        // is searched before its siblings.
        for (auto child = object->m_children.rbegin(); child != object->m_children.rend(); ++child)
            pending.push_back(*child);
    }
    return nullptr;
}

CKVEventDef* CKVObjectDef::FindEvent(const char* name) const
{
    if (!name) return nullptr;
    for (CKVEventDef* event : m_events)
        if (EqualNoCase(event->GetName(), name)) return event;
    return nullptr;
}

CKVEventDef* CKVObjectDef::GetCustomEvent(unsigned index) const
{
    unsigned k = 0;
    for (CKVEventDef* event : m_events) {
        // Fixed events do not use up a number: with Default, Glow, Hide and Blink in the file,
        // index 0 is Glow and index 1 is Blink.
        if (IsFixedEventName(event->GetName())) continue;
        if (k++ == index) return event;
    }
    return nullptr;
}

unsigned CKVObjectDef::GetCustomEventCount() const
{
    unsigned k = 0;
    for (CKVEventDef* event : m_events)
        if (!IsFixedEventName(event->GetName())) ++k;
    return k;
}

CKVEventDef* CKVObjectDef::NormalLook() const
{
    if (CKVEventDef* away = FindEvent("Mouse away")) return away;
    return FindEvent("Default");
}

const char* CKVObjectDef::GetEventImage(const char* name, bool fallback) const
{
    CKVEventDef* event = FindEvent(name);
    // The fallback is for a missing event only. An event that exists without IMAGEFILE gives null
    // even with fallback set.
    if (!event && fallback) event = NormalLook();
    return event ? event->GetString("IMAGEFILE", static_cast<const char*>(nullptr)) : nullptr;
}

const char* CKVObjectDef::GetCustomEventImage(unsigned index) const
{
    CKVEventDef* event = GetCustomEvent(index);
    return event ? event->GetString("IMAGEFILE", static_cast<const char*>(nullptr)) : nullptr;
}

int CKVObjectDef::GetEventInt(const char* name, const char* key, int defaultValue, int missing) const
{
    CKVEventDef* event = FindEvent(name);
    return event ? event->GetInt(key, defaultValue) : missing;
}

bool CKVObjectDef::EventHasKey(const char* name, const char* key) const
{
    CKVEventDef* event = FindEvent(name);
    return event && key && event->HasProperty(key);
}

KVTilingDef CKVObjectDef::GetTiling() const
{
    const CPropertyBucket* source = NormalLook();
    if (!source) source = this;
    KVTilingDef tiling;
    tiling.startX = source->GetInt("TILESTARTX", 0);
    tiling.endX = source->GetInt("TILEENDX", 0);
    tiling.startY = source->GetInt("TILESTARTY", 0);
    tiling.endY = source->GetInt("TILEENDY", 0);
    tiling.tileX = source->HasProperty("TILEX");
    tiling.stretchX = source->HasProperty("STRETCHX");
    tiling.tileY = source->HasProperty("TILEY");
    tiling.stretchY = source->HasProperty("STRETCHY");
    return tiling;
}

KVImageLayout CKVObjectDef::GetImageLayout() const
{
    const KVTilingDef tiling = GetTiling();
    KVImageLayout layout;
    int32_t* v = layout.values;
    v[0] = tiling.startX;
    v[1] = tiling.startY;
    v[2] = tiling.endX;
    v[3] = tiling.endY;
    v[4] = (tiling.endX > 0 && !tiling.tileX) ? 1 : 0;   // sliced: stretched between the ends
    v[5] = (tiling.endY > 0 && !tiling.tileY) ? 1 : 0;
    v[6] = tiling.tileX ? 1 : 0;
    v[7] = tiling.tileY ? 1 : 0;
    v[8] = tiling.stretchX ? 1 : 0;
    v[9] = tiling.stretchY ? 1 : 0;
    const char* rotation = GetString("ROTATION", static_cast<const char*>(nullptr));
    // ROTATION is read from the object and not from an event. 90 gives about 1.571, and text that
    // is not a number gives 0.
    if (rotation) layout.rotation = static_cast<float>(std::strtod(rotation, nullptr) * 3.14159265358979323846 / 180.0);
    return layout;
}

std::string CKVObjectDef::GetStateImageName(uint32_t state) const
{
    const char* image = nullptr;
    switch (state) {
    // The second lookup is for a "Mouse away" event that has no picture: NormalLook would stop at
    // that event, so "Default" has to be asked for by name.
    case 1: image = GetEventImage("Mouse away", false); if (!image) image = GetEventImage("Default", true); break;
    case 2: image = GetEventImage("Mouse down", true); break;
    case 3: image = GetEventImage("Mouse over", true); break;
    case 4: image = GetEventImage("Hide", true); break;
    default:
        if (state >= 6) image = GetCustomEventImage(state - 6);
        break;
    }
    return image ? image : "";
}

uint32_t CKVObjectDef::GetStateAlpha(uint32_t state) const
{
    // An event without the key counts as fully opaque (100), a missing event as 0.
    auto percent = [this](const char* event) { return GetEventInt(event, "ALPHAVALUE1", 100, 0); };
    int32_t p = 0;
    if (state == 1 || state == 4) {
        int32_t base = percent("Mouse away");
        // A stated 0 looks the same as a missing event here, so either one passes the choice on to
        // "Default".
        if (base == 0) base = percent("Default");
        p = base;
        if (state == 4 && EventHasKey("Hide", "ALPHAVALUE1")) p = percent("Hide");
    } else if (state == 2) {
        p = percent("Mouse down");
    } else if (state == 3) {
        p = percent("Mouse over");
    } else if (state >= 6) {
        CKVEventDef* custom = GetCustomEvent(state - 6);
        p = custom ? custom->GetInt("ALPHAVALUE1", 100) : percent("Default");
    }
    if (p == 50 || p <= 0) return 0;
    // Whole-number division drops the fraction: 75 gives 19125 / 100 = 191. The wider type keeps
    // the product from overflowing.
    return static_cast<uint32_t>(static_cast<int64_t>(p) * 255 / 100);
}

uint32_t CKVObjectDef::GetExtraStateCount() const
{
    // Counting stops at the first gap: if the second of three custom events has no picture, the
    // answer is 1 although the third has one.
    uint32_t n = 0;
    while (GetCustomEventImage(n)) ++n;
    return n;
}

KVFontDef CKVObjectDef::GetFont(const char* eventName) const
{
    KVFontDef font;
    const CPropertyBucket* source = nullptr;
    if (eventName) {
        source = FindEvent(eventName);
        if (!source) return font;
    } else {
        source = NormalLook();
        if (!source) source = this;
    }
    font.hasFace = true;
    // The face comes from the object even when an event was named; size, style and colours come
    // from the chosen source.
    font.faceName = GetString("FONTNAME", "Arial");
    font.height = source->GetInt("FONTSIZE", -11);
    font.bold = source->HasProperty("FONTBOLD");
    font.italic = source->HasProperty("FONTITALIC");
    font.outline = source->HasProperty("TEXTBORDER");
    font.align = source->HasProperty("TEXTALIGN") ? source->GetInt("TEXTALIGN", 1) : GetInt("TEXTALIGN", 1);
    font.color = SwapRedBlue(source->GetColor("FONTCOLOR", 0));
    font.borderColor = SwapRedBlue(source->GetColor("TEXTBORDERCOLOR", 0));
    return font;
}

bool CKVObjectDef::ImageSize(const char* image, UINT* width, UINT* height) const
{
    if (!image || !*image) return false;
    D3DXIMAGE_INFO info{};
    if (GetImagesFromPack()) {
        IKVPackManager* manager = GetGlobalPackManager();
        IKVPack* pack = manager ? manager->GetPack(m_source.c_str(), true) : nullptr;
        if (!pack) return false;
        bool ok = false;
        if (const BYTE* data = pack->GetMemberData(image)) {
            const DWORD size = pack->GetMemberSize(image);
            ok = size != 0 && SUCCEEDED(D3DXGetImageInfoFromFileInMemory(data, size, &info));
        }
        // The picture bytes belong to the pack, so the reference GetPack handed out is kept until
        // the header has been read, and is given back on success and failure alike.
        pack->Release();
        if (!ok) return false;
    } else {
        // The folder and the picture name are joined as one path of any length.
        const std::string path = m_source + image;
        // Nothing is put between the two parts, so a folder source has to end in its own
        // separator.
        if (FAILED(D3DXGetImageInfoFromFileA(path.c_str(), &info))) return false;
    }
    *width = info.Width;
    *height = info.Height;
    return true;
}

RECT CKVObjectDef::GetLayoutRect() const
{
    RECT rect{};
    rect.left = GetInt("X", 0);
    rect.top = GetInt("Y", 0);
    LONG width = GetInt("EXPANDEDW", 0);
    LONG height = GetInt("EXPANDEDH", 0);
    // The picture is opened only when a size is zero, and each zero is filled separately: width
    // 200 and height 0 with a 64 by 32 picture give 200 by 32.
    if (width == 0 || height == 0) {
        CKVEventDef* look = NormalLook();
        UINT imageWidth = 0, imageHeight = 0;
        if (look && ImageSize(look->GetString("IMAGEFILE", static_cast<const char*>(nullptr)), &imageWidth, &imageHeight)) {
            if (width == 0) width = static_cast<LONG>(imageWidth);
            if (height == 0) height = static_cast<LONG>(imageHeight);
        }
    }
    rect.right = static_cast<LONG>(static_cast<int64_t>(rect.left) + width);
    rect.bottom = static_cast<LONG>(static_cast<int64_t>(rect.top) + height);
    return rect;
}

void CKVObjectDef::SetSource(const char* source)
{
    m_source = source ? source : "";
    if (m_source.size() >= kSourceSize) m_source.resize(kSourceSize - 1);
}

void CKVObjectDef::SetImagesFromPack(bool fromPack) { g_imagesFromPack = fromPack; }
bool CKVObjectDef::GetImagesFromPack() { return g_imagesFromPack; }
