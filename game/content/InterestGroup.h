// An interest group (`CSpecialInterest`): a group whose endorsement a candidate can win, and the
// issues it cares about.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/foundation/CCoreRefCount.h"

class CIssue;

class CSpecialInterest : public CCoreRefCount {
public:
    using IssueValues = std::map<std::string, int32_t>;   // tag -> value, byte order

    const std::string& GetTag() const { return m_tag; }
    const std::string& GetTitle() const { return m_title; }
    const std::string& GetDescription() const { return m_description; }
    const std::string& GetImage() const { return m_image; }
    const std::string& GetIcon() const { return m_icon; }
    int32_t GetPolParty() const { return m_party; }
    int32_t GetHolder() const { return m_holder; }
    void SetHolder(int32_t player) { m_holder = player; }

    void SetTag(const char* text) { m_tag = text ? text : ""; }
    void SetTitle(const char* text) { m_title = text ? text : ""; }
    void SetDescription(const char* text) { m_description = text ? text : ""; }
    void SetImage(const char* text) { m_image = text ? text : ""; }
    void SetIcon(const char* text) { m_icon = text ? text : ""; }
    void SetPolParty(int32_t party) { m_party = party; }
    void SetCost(int32_t cost) { m_cost = cost; }
    int32_t GetBaseCost() const { return m_cost; }

    // The cost for a party: the cost for -1 or the special interest's own party, twice the
    // cost for any other.
    int32_t GetCost(int32_t party) const;

    void SetIssueValue(const char* tag, int32_t value);
    // The value under the tag (byte for byte), 0 when there is none.
    int32_t FindIssueValue(const char* tag) const;
    const IssueValues& GetIssueValues() const { return m_issueValues; }
    // The campaign issue named by the n-th tag in byte order; null beyond the tags or when the
    // current map has no issue of that tag.
    CIssue* GetIssueByIndex(int32_t n) const;
    // The holder's side gains every issue value on its national modifier and stance record,
    // then 5 presence in every state; nothing without a holder. True.
    bool ApplyEndorsement();

private:
    IssueValues m_issueValues;
    std::string m_tag = "Default";
    std::string m_title;
    std::string m_description;
    std::string m_image;
    std::string m_icon;
    int32_t m_party = 2;
    int32_t m_cost = -1;
    int32_t m_holder = -1;
};
