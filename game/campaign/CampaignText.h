// Campaign texts from the string tables: lookups, the checked formatting of table texts with
// their tags, the sound cue of a selection and the activist pictures.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/foundation/TextFormatter.h"

// The text of a key ("String Not Found" when missing or before the tables are loaded).
std::string CampaignTableText(const char* table, const char* key);
// A table text used as a format: its tags replaced first when `tags` is set (values inserted as
// they stand, a '%' in a value never read as a conversion), then formatted with the arguments by
// the checked formatter. A rejected format comes back with its conversions unfilled.
std::string FormatCampaignText(const std::string& format, std::initializer_list<FormatArg> args, bool tags);
// "Click_Seq<n>", a cosmetic variant 1..6.
void PlayRandomClickSound();
// The picture file (under "Gfx\Map_Data\Icons\") of an activist type; null when none.
const char* GetActivistPictureFile(int32_t type);
