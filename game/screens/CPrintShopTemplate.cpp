// CPrintShopTemplate and the process-wide template list the data reader fills.
#include "game/screens/CPrintShopTemplate.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <strings.h>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "game/content/ContentFactories.h"
#include "game/screens/CPrintShopTemplateWnd.h"

namespace {

// Templates stay for the life of the program; what is still listed at exit goes with the list.
struct TemplateStore {
    // Each entry carries one reference, taken in NewPrintShopTemplate; its position is the index
    // GetPrintShopTemplate expects.
    std::vector<CPrintShopTemplate*> templates;
    ~TemplateStore()
    {
        for (CPrintShopTemplate* t : templates) t->Release();
    }
};

std::vector<CPrintShopTemplate*>& Templates()
{
    // A function-local static is built on the first call, so the list exists whenever the creator
    // or a lookup first needs it, whatever the order of static initialisation.
    static TemplateStore store;
    return store.templates;
}

bool Is(const char* name, const char* wanted) { return strcasecmp(name, wanted) == 0; }

// Decimal text as the C library reads it (no digits: 0), kept within 32 bits so that a
// hand-edited size cannot wrap into a plausible one.
int32_t ReadSize(const char* text)
{
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    // strtoll stops at the 64-bit limits instead of wrapping, so longer digit strings end here
    // too: "5000000000" gives 2147483647, which HasUsablePageSize then refuses.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

CPrintShopTemplate::CPrintShopTemplate() = default;

CPrintShopTemplate::~CPrintShopTemplate() { DestroyWindow(); }

bool CPrintShopTemplate::ReadAttribute(const char* name, const char* value)
{
    if (!name) return true;
    if (!value) value = "";
    if (Is(name, "InternalName"))
        SetName(value);
    else if (Is(name, "DisplayName"))
        m_displayName = value;
    else if (Is(name, "Image"))
        m_image = value;
    else if (Is(name, "KVPack"))
        m_kvPack = value;
    else if (Is(name, "Description"))
        SetDescription(value);
    else if (Is(name, "PageOrientation"))
        m_landscape = Is(value, "L");
    else if (Is(name, "KVPackWidth"))
        m_width = ReadSize(value);
    else if (Is(name, "KVPackHeight"))
        m_height = ReadSize(value);
    return true;
}

bool CPrintShopTemplate::HasUsablePageSize() const
{
    const bool usable = m_width > 0 && m_height > 0 && m_width <= kMaxPageSide && m_height <= kMaxPageSide;
    if (!usable && !m_sizeLogged) {
        m_sizeLogged = true;
        DebugMessage("Print shop template %s refused: page size %ld x %ld is outside 1..%ld", GetName().c_str(),
                     static_cast<long>(m_width), static_cast<long>(m_height), static_cast<long>(kMaxPageSide));
    }
    return usable;
}

bool CPrintShopTemplate::InitializeWindow(MWin* parent)
{
    // An existing window is kept as it is: a different parent, or a pack or size read since, has
    // no effect until DestroyWindow has run.
    if (m_window) return true;
    if (!HasUsablePageSize()) return false;
    auto* window = new (std::nothrow) CPrintShopTemplateWnd(parent);
    if (!window) {
        DebugMessage("ERROR: InitializeWindow failed - out of memory");
        return false;
    }
    window->Hide(0);
    window->SetOwner(this);
    window->SetLayoutName(m_kvPack.c_str());
    window->Initialize();
    // Initialize returns nothing, so this flag is the only sign that the pack gave no layout.
    if (!window->IsInitialized()) {
        if (!m_packLogged) {
            m_packLogged = true;
            DebugMessage("Print shop template %s unusable: layout pack \"%s\" did not load", GetName().c_str(),
                         m_kvPack.c_str());
        }
        // m_window is still null here, so a later call tries the pack again, though without
        // logging a second time.
        window->SetOwner(nullptr);
        window->Close();
        return false;
    }
    // The narrowing loses nothing because HasUsablePageSize has already held both sides to
    // 1..4096; an unchecked 65537 would become 1.
    window->SetSize(static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height));
    m_window = window;
    return true;
}

void CPrintShopTemplate::DestroyWindow()
{
    if (!m_window) return;
    CPrintShopTemplateWnd* window = m_window;
    // Both links are cut before Close, so the window's destructor finds no owner to notify, even
    // when this runs from the template's own destructor.
    m_window = nullptr;
    window->SetOwner(nullptr);
    window->Close();
}

// The template is listed before its attributes are read, so until then a lookup finds it with the
// default 1024 x 768 page and empty texts.
CDataDefObject* NewPrintShopTemplate(const char* /*elementText*/)
{
    auto* item = new (std::nothrow) CPrintShopTemplate;
    if (!item) {
        DebugMessage("ERROR: NewPrintShopTemplate failed - out of memory");
        return nullptr;
    }
    item->AddRef();   // the list's
    Templates().push_back(item);
    item->AddRef();   // the reader's
    return item;
}

uint32_t GetPrintShopTemplateCount() { return static_cast<uint32_t>(Templates().size()); }

CPrintShopTemplate* GetPrintShopTemplate(uint32_t index)
{
    if (index >= Templates().size()) return nullptr;
    CPrintShopTemplate* item = Templates()[index];
    item->AddRef();
    return item;
}

void CreatePrintShopTemplateList() { RegisterDataDefCreator(kElemPrintShopTemplate, NewPrintShopTemplate); }

void DestroyPrintShopTemplateList()
{
    RegisterDataDefCreator(kElemPrintShopTemplate, nullptr);
    std::vector<CPrintShopTemplate*> templates;
    // The swap empties the shared list before the first release, so code reached while a template
    // closes its window sees a count of 0 and not pointers already released.
    templates.swap(Templates());
    for (CPrintShopTemplate* t : templates) t->Release();
}
