// The reader of an endorsements file's "Endorsement" elements, and the endorsements loader.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "game/content/CBXXMLData.h"

class CSpecialInterest;

// What an endorsement reads of each "Issue" child: the issue reader (the element type
// "Issue") implements this, giving the issue's tag (upper case) and its "Value".
class IEndorsedIssue {
public:
    virtual ~IEndorsedIssue() = default;
    virtual std::string GetEndorsedIssueTag() const = 0;
    virtual int32_t GetEndorsedIssueValue() const = 0;
};

// "Endorsement": Tag, Title, Description, Image, Icon, Cost, PolParty, and "Issue" children.
class CEndorsementXML : public CBXXMLData {
public:
    CEndorsementXML();
    ~CEndorsementXML() override;
    int SetElement(const char* name, const char* text) override;
    int SetAttribute(const char*, const char*, const char*) override { return 0; }
    // Takes each issue child's tag and value, then finishes the children.
    int Finish() override;
    int Write(CXMLFileCreator* writer) override;
    CCoreRefCount* GetModel() override;
    CSpecialInterest* GetSpecialInterest(bool addRef) const;

private:
    CSpecialInterest* m_interest;   // one reference
};

// Special interests by tag; the map holds one reference to each.
using SpecialInterestMap = std::map<std::string, CSpecialInterest*>;

// Reads "<installation>/Data/English/Endorsements/<file name>" and files every special interest
// under its tag (a later one of the same tag takes the place of the earlier). A missing or
// unreadable file changes nothing. Answers how many were filed.
int LoadEndorsements(const char* fileName, SpecialInterestMap& map);
// The same from a full path.
int LoadEndorsementsFile(const char* path, SpecialInterestMap& map);
// Releases every special interest of the map and empties it.
void ReleaseSpecialInterests(SpecialInterestMap& map);
