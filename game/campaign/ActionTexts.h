// Texts of the campaign actions: string-table lookups, the text-tag pass and the checked
// formatting of table texts used as formats.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "engine/foundation/TextFormatter.h"

// The text of the key in the table; empty when the tables or the key are missing.
std::string GetActionText(const char* table, const char* key);
// The text-tag pass of the action texts. The game's tag values come with the screens; until a
// lookup is installed, tags stay as written. Expansion is bounded by the checked formatter.
std::string ApplyActionTextTags(const std::string& text);
using ActionTagLookup = TextFormatter::TagLookup;
void SetActionTagLookup(ActionTagLookup lookup);
// Tags, then the format with the arguments through the checked formatter (arguments inserted
// literally); the result is cut to maxLength characters.
std::string FormatActionText(const std::string& format, std::initializer_list<FormatArg> args, size_t maxLength);
