// Catalogue elements: the reader of "CandidateElement" data.
#include "game/candidate/CCandidateElement.h"

#include <cstdio>
#include <strings.h>

#include "game/campaign/Unlockables.h"

namespace {

// Fills a catalogue element from pairs of name and value text. The constructor sets the limits to
// usable defaults, then SetElement matches each name without regard to letter case and stores the
// value, going through kTypes for body parts and kLimitNames for limits. A name's position in
// kLimitNames is its index in m_limits, so that table must keep the order of the Limit enum.
struct TypeName {
    const char* text;
    int32_t type;
};
constexpr TypeName kTypes[] = {
    {"Body", 0}, {"Head", 1}, {"Nose", 2}, {"Ear", 3}, {"Eye", 5}, {"Mouth", 7}, {"Glasses", 8},
    {"HairStyle", 9}, {"EyeBrow", 10}, {"FacialHair", 12}, {"Hat", 13}, {"Prop", 14},
};

constexpr const char* kLimitNames[CCandidateElement::kLimitCount] = {
    "MinSize", "MinGirth", "MinHeight", "MinLeftRight", "MinUpDown", "MinInOut",
    "MaxSize", "MaxGirth", "MaxHeight", "MaxLeftRight", "MaxUpDown", "MaxInOut",
    "DefaultSize", "DefaultGirth", "DefaultHeight", "DefaultLeftRight", "DefaultUpDown", "DefaultInOut",
};

float ParseFloat(const char* value)
{
    // sscanf reads a leading number and ignores what follows: "1.5x" gives 1.5, while "abc" gives
    // 0.
    float number = 0.0f;
    return std::sscanf(value, "%f", &number) == 1 ? number : 0.0f;
}

} // namespace

CCandidateElement::CCandidateElement()
{
    // The render thread counts the parts of the configurations it draws while the game's thread
    // counts the same elements for its screens.
    SetThreadSafe(1);
    // Steps 0 to 2 are the scale-like limits (size, girth, height) and 3 to 5 the offsets. Step 4,
    // for example, sets MinUpDown to -5, MaxUpDown to 5 and DefaultUpDown to 0.
    for (int i = 0; i < 6; ++i) {
        m_limits[kMinSize + i] = i < 3 ? 0.1f : -5.0f;
        m_limits[kMaxSize + i] = i < 3 ? 2.0f : 5.0f;
        m_limits[kDefaultSize + i] = i < 3 ? 1.0f : 0.0f;
    }
}

int32_t CCandidateElement::TypeFromText(const char* text)
{
    if (!text) return -1;
    for (const TypeName& t : kTypes)
        if (!strcasecmp(text, t.text)) return t.type;
    return -1;
}

// True means the name was recognised, not that the value was usable: an unknown Type text leaves
// m_type as it was, and a Sex text other than M or F stores 2.
bool CCandidateElement::SetElement(const char* name, const char* value)
{
    if (!name || !value) return false;
    if (!strcasecmp(name, "InternalName")) SetName(value, true);
    else if (!strcasecmp(name, "DisplayName")) m_displayName = value;
    else if (!strcasecmp(name, "IconFileName")) m_iconFileName = value;
    else if (!strcasecmp(name, "ModelFileName")) m_modelFileName = value;
    else if (!strcasecmp(name, "AttachmentPoint")) m_attachmentPoint = value;
    else if (!strcasecmp(name, "TextureFileName")) m_textureFileName = value;
    else if (!strcasecmp(name, "UnlockDescription")) m_unlockDescription = value;
    else if (!strcasecmp(name, "Sex")) m_sex = !strcasecmp(value, "M") ? 0 : !strcasecmp(value, "F") ? 1 : 2;
    else if (!strcasecmp(name, "Hidden")) {
        int number = 0;
        m_hidden = std::sscanf(value, "%d", &number) == 1 ? number : 0;
    } else if (!strcasecmp(name, "UnlockedBy")) {
        RegisterUnlockableTag(value);
        m_unlockedBy = value;
    } else if (!strcasecmp(name, "Type")) {
        const int32_t type = TypeFromText(value);
        if (type >= 0) m_type = type;
    } else {
        // Limit names are tried last; a name that matches none of them either is reported as
        // unknown.
        for (int i = 0; i < kLimitCount; ++i) {
            if (!strcasecmp(name, kLimitNames[i])) {
                m_limits[i] = ParseFloat(value);
                return true;
            }
        }
        return false;
    }
    return true;
}
