// A digest of the running campaign: one line per value a player sees or that decides the result
// (polls, leans, awareness, electoral votes, money, stamina, capital, clout, structures, ads,
// activists, map icons, the news archive, the map mode and the selection), keyed so that two
// digests can be compared value by value and kept as text between processes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace playthrough {

using CampaignDigest = std::map<std::string, std::string>;

// The digest of the world as it stands.
CampaignDigest TakeCampaignDigest();
std::string DigestText(const CampaignDigest& digest);
CampaignDigest ParseDigestText(const std::string& text);
// The keys whose values differ or that only one digest holds, "key: before | after", at most
// limit of them.
std::vector<std::string> DigestDifferences(const CampaignDigest& before, const CampaignDigest& after, size_t limit = 80);

}  // namespace playthrough
