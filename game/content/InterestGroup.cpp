// An interest group and the issues it cares about.
#include "game/content/InterestGroup.h"

#include <iterator>

#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"

int32_t CSpecialInterest::GetCost(int32_t party) const
{
    if (party == -1 || party == m_party) return m_cost;
    return m_cost * 2;
}

void CSpecialInterest::SetIssueValue(const char* tag, int32_t value)
{
    m_issueValues[tag ? tag : ""] = value;
}

int32_t CSpecialInterest::FindIssueValue(const char* tag) const
{
    auto it = m_issueValues.find(tag ? tag : "");
    return it == m_issueValues.end() ? 0 : it->second;
}

CIssue* CSpecialInterest::GetIssueByIndex(int32_t n) const
{
    if (n < 0 || static_cast<size_t>(n) >= m_issueValues.size()) return nullptr;
    classWorld* world = GetWorld();
    if (!world) return nullptr;
    auto it = m_issueValues.begin();
    std::advance(it, n);
    return world->FindIssue(it->first.c_str());
}

bool CSpecialInterest::ApplyEndorsement()
{
    classWorld* world = GetWorld();
    classPlayer* player = world ? world->GetPlayer(m_holder) : nullptr;
    if (!player) return true;
    // Both steps raise the national value, so an endorsement weighs twice its listed values.
    // Kept on purpose: both machines of a match apply it alike and saved games hold the result.
    for (const auto& [tag, value] : m_issueValues) {
        // Index 100 is beyond every state: the national value.
        player->AddModifier(tag.c_str(), 100, static_cast<float>(value));
        classPlayer::StanceRecord record = player->ReadStanceRecord(tag.c_str());
        record[0] += static_cast<float>(value);
        player->SetStanceRecord(tag.c_str(), record);
    }
    player->ChangePresenceEverywhere(5.0f);
    return true;
}
