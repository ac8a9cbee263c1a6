// Texts of the campaign actions: string-table lookups, the text-tag pass and checked formatting.
#include "game/campaign/ActionTexts.h"

#include "engine/foundation/StringTableManager.h"
#include "game/screens/TextTags.h"
#include "game/shell/GameStrings.h"

namespace {
// The campaign's own tag values unless a test installs others.
ActionTagLookup& TagLookup()
{
    static ActionTagLookup lookup = [](const BXString& name, BXString& value) {
        value = GetTextTagValue(name.c_str());
        return true;
    };
    return lookup;
}
}  // namespace

std::string GetActionText(const char* table, const char* key)
{
    StringTableManager* tables = GetStringTables();
    if (!tables || !table || !key) return std::string();
    const char* text = tables->GetString(table, key, true, false);
    return text ? std::string(text) : std::string();
}

void SetActionTagLookup(ActionTagLookup lookup) { TagLookup() = std::move(lookup); }

std::string ApplyActionTextTags(const std::string& text)
{
    if (!TagLookup()) return text;
    return TextFormatter::ExpandTags(text, TagLookup());
}

std::string FormatActionText(const std::string& format, std::initializer_list<FormatArg> args, size_t maxLength)
{
    std::string out;
    TextFormatter::Format(format, args, out, TagLookup());
    if (out.size() > maxLength) out.resize(maxLength);
    return out;
}
