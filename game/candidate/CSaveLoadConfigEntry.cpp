// CSaveLoadConfigEntry: a saved look's row.
#include "game/candidate/CSaveLoadConfigEntry.h"

#include "engine/foundation/Utf8Cut.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "platform/win32/Files.h"

namespace {

constexpr uint32_t kEntryFlag = 0x80;
const char* const kNames[CSaveLoadConfigEntry::kControlCount] = {"ConfigLoadSaveEntry_Name", "Config_Image"};

// The file name without folder (either slash) and without its last extension.
std::string BareName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// The next code point of UTF-8 text; a byte that starts no valid character stands for itself.
uint32_t NextCodePoint(const std::string& text, size_t& at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return lead;
    }
    uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return lead;
        }
        point = point << 6 | (byte(at + i) & 0x3F);
    }
    at += length;
    return point;
}

// Lower case for ASCII and the Latin letters of the first two blocks past it, which is where the
// names players type in this game's languages fall.
uint32_t Folded(uint32_t c)
{
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x17F) {
        const bool evenUpper = (c < 0x139) || (c > 0x148 && c < 0x179);
        if (evenUpper ? (c % 2 == 0) : (c % 2 == 1)) return c + 1;
    }
    return c;
}

}   // namespace

CSaveLoadConfigEntry::CSaveLoadConfigEntry(MWin* list) : CCustomListBoxEntry(list)
{
    SetName("SaveLoadConfigEntry");
    SetLayoutName("screens/SaveLoadConfigEntry.kvpack");
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kNames[i], i);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    SetUsesLayout(1);
    CreateControls();
    ClearFlags(kEntryFlag);
    if (MWin* back = FindDescendant("ConfigLoadSaveEntry_Back")) SetSize(back->GetWidth(), back->GetHeight());
}

CSaveLoadConfigEntry::~CSaveLoadConfigEntry() = default;

void CSaveLoadConfigEntry::SetContent(const char* path, const char* thumbnail)
{
    m_path = path ? path : "";
    m_thumbnail = thumbnail ? thumbnail : "";
    if (m_path.empty()) {
        SetControlImage(kImage, "", 0);
        SetControlText(kName, "");
        return;
    }
    m_name = Utf8Prefix(BareName(m_path), kMaxName);
    // A look saved without its portrait (or whose portrait went) shows an empty picture.
    const bool pictured = !m_thumbnail.empty() && GetFileAttributesA(m_thumbnail.c_str()) != INVALID_FILE_ATTRIBUTES;
    SetControlImage(kImage, pictured ? m_thumbnail.c_str() : "", 0);
    SetControlText(kName, m_name.c_str());
}

int32_t CompareConfigEntriesByName(CCustomListBoxEntry* a, CCustomListBoxEntry* b)
{
    auto* left = dynamic_cast<CSaveLoadConfigEntry*>(a);
    auto* right = dynamic_cast<CSaveLoadConfigEntry*>(b);
    if (!left || !right) return (left ? 1 : 0) - (right ? 1 : 0);
    const std::string& x = left->GetConfigName();
    const std::string& y = right->GetConfigName();
    size_t i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        const uint32_t p = Folded(NextCodePoint(x, i));
        const uint32_t q = Folded(NextCodePoint(y, j));
        if (p != q) return p < q ? -1 : 1;
    }
    if (i < x.size()) return 1;
    if (j < y.size()) return -1;
    return 0;
}
