// Tutorial entries come with mods too: every number is read leniently and kept in range.
#include "game/screens/CTutorialEntry.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Turns the name and value pairs of a data file into one tutorial entry's fields. SetElement
// matches the name, stores texts as they are and passes numbers through ReadNumber before clamping
// them.
long ReadNumber(const char* text)
{
    if (!text) return 0;
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    // A number too large for long becomes -1 or 256, one step outside the tint range, so the clamp
    // in SetElement turns it into 0 or 255.
    return errno == ERANGE ? (value < 0 ? -1 : 256) : value;
}

} // namespace

CTutorialEntry::CTutorialEntry() = default;
CTutorialEntry::~CTutorialEntry() = default;

CDataDefObject* CTutorialEntry::FindChild(const BXCHAR*, const BXCHAR*) { return nullptr; }

int CTutorialEntry::AddChild(CDataDefObject*) { return 0; }

HRESULT CTutorialEntry::Save(const BXCHAR*) { return E_NOTIMPL; }

bool CTutorialEntry::SetElement(const BXCHAR* name, const BXCHAR* value)
{
    if (!name) return false;
    // Assigning a null pointer to a std::string is not allowed, so null is replaced here.
    const char* text = value ? value : "";
    if (std::strcmp(name, "ThumbnailName") == 0) {
        m_thumbnail = text;
    } else if (std::strcmp(name, "ImageName") == 0) {
        m_movie = text;
    } else if (std::strcmp(name, "Title") == 0) {
        m_title = text;
    } else if (std::strcmp(name, "DetailsText") == 0) {
        m_details = text;
    } else if (std::strcmp(name, "TintColorRed") == 0 || std::strcmp(name, "TintColorGreen") == 0 ||
               std::strcmp(name, "TintColorBlue") == 0) {
        // "TintColor" has nine characters, so name[9] is the first letter of the colour.
        const size_t slot = name[9] == 'R' ? 0 : name[9] == 'G' ? 1 : 2;
        // "300" is clamped to 255 and stored as 1.0; "51" becomes 0.2.
        m_tint[slot] = static_cast<float>(std::clamp(ReadNumber(text), 0L, 255L)) / 255.0f;
    } else if (std::strcmp(name, "Type") == 0) {
        m_type = static_cast<int32_t>(std::clamp(ReadNumber(text), -1000L, 1000L));
    } else {
        return false;   // "InternalName" is the list's
    }
    return true;
}
