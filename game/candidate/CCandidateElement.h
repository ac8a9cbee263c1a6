// One selectable piece of the candidate catalogue for a body-part slot: its model, texture,
// icon, gender, placement limits and optional unlock.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CDataDefObject.h"

// Holds one catalogue entry as a leaf of the data-definition tree: it takes no children, does not
// save, and receives its text through SetElement. Code can also fill it through the setters, which
// turn null text into empty text and store numbers unchecked. The limits share one array, so the
// named accessors and the indexed GetLimit and SetLimit work on the same values. Copying is
// disabled, so an element is passed on by pointer or reference.
class CCandidateElement : public CDataDefObject {
public:
    // Body-part types; a type's number is the first configuration slot it fits.
    enum Type : int32_t {
        // The numbers have gaps because a type can fit more than one slot: the face page gives
        // kEye the slots 5 and 6, so kMouth starts at 7.
        kBody = 0, kHead = 1, kNose = 2, kEar = 3, kEye = 5, kMouth = 7, kGlasses = 8, kHairStyle = 9,
        kEyeBrow = 10, kFacialHair = 12, kHat = 13, kProp = 14, kAnyType = 16, kNoType = 17
    };
    // The limits, in the order of the data file's names (Min*, Max*, Default* each Size, Girth,
    // Height, LeftRight, UpDown, InOut).
    enum Limit : int32_t {
        // Each block of six repeats the same order, which puts the same measure six places apart:
        // kMinHeight is 2, kMaxHeight 8 and kDefaultHeight 14. The constructor's loop depends on
        // this.
        kMinSize, kMinGirth, kMinHeight, kMinLeftRight, kMinUpDown, kMinInOut,
        kMaxSize, kMaxGirth, kMaxHeight, kMaxLeftRight, kMaxUpDown, kMaxInOut,
        kDefaultSize, kDefaultGirth, kDefaultHeight, kDefaultLeftRight, kDefaultUpDown, kDefaultInOut,
        // Comes out as 18 and sizes both m_limits and the name table. A limit added above without
        // a name in kLimitNames would leave a null entry there for strcasecmp to read.
        kLimitCount
    };

    CCandidateElement();
    ~CCandidateElement() override = default;

    CDataDefObject* FindChild(const char*, const char*) override { return nullptr; }
    // The object passed in is not kept, so it stays the caller's.
    int AddChild(CDataDefObject*) override { return 0; }
    bool SetElement(const char* name, const char* value) override;
    // Nothing is checked after loading: an element whose data had no Type stays at kNoType and
    // still reports success.
    bool FinishLoading() override { return true; }
    HRESULT Save(const char*) override { return E_NOTIMPL; }

    // The type number of a type text (letter case ignored), or -1.
    static int32_t TypeFromText(const char* text);

    const char* GetInternalName() const { return GetName().c_str(); }
    void SetInternalName(const char* name) { SetName(name ? name : "", true); }
    // The pointer leads into the element's own string, so it stops being valid once that text is
    // set again or the element is destroyed. The text getters below share this rule.
    const char* GetDisplayName() const { return m_displayName.c_str(); }
    // Null becomes empty text because a std::string must not be assigned a null pointer.
    void SetDisplayName(const char* text) { m_displayName = text ? text : ""; }
    const char* GetAttachmentPoint() const { return m_attachmentPoint.c_str(); }
    void SetAttachmentPoint(const char* text) { m_attachmentPoint = text ? text : ""; }
    const char* GetIconFileName() const { return m_iconFileName.c_str(); }
    void SetIconFileName(const char* text) { m_iconFileName = text ? text : ""; }
    const char* GetModelFileName() const { return m_modelFileName.c_str(); }
    void SetModelFileName(const char* text) { m_modelFileName = text ? text : ""; }
    const char* GetTextureFileName() const { return m_textureFileName.c_str(); }
    void SetTextureFileName(const char* text) { m_textureFileName = text ? text : ""; }
    const char* GetUnlockedBy() const { return m_unlockedBy.c_str(); }
    // Stores the tag only; the loading path in SetElement also registers it as an unlockable.
    void SetUnlockedBy(const char* text) { m_unlockedBy = text ? text : ""; }
    const char* GetUnlockDescription() const { return m_unlockDescription.c_str(); }
    void SetUnlockDescription(const char* text) { m_unlockDescription = text ? text : ""; }
    // As loaded from text, 0 is M, 1 is F and 2 is anything else, which is also the starting
    // value.
    int32_t GetSex() const { return m_sex; }
    void SetSex(int32_t sex) { m_sex = sex; }
    int32_t GetType() const { return m_type; }
    // Takes the number as it is, whereas the text route refuses unknown types.
    void SetType(int32_t type) { m_type = type; }
    // The number from the data is kept unchanged, so test it against zero rather than comparing it
    // with 1.
    int32_t IsHidden() const { return m_hidden; }
    void SetHidden(int32_t hidden) { m_hidden = hidden; }

    // The enum's int32_t base lets a caller cast any number into it, so the range is checked;
    // kLimitCount itself already gives 0.
    float GetLimit(Limit which) const { return (which >= 0 && which < kLimitCount) ? m_limits[which] : 0.0f; }
    void SetLimit(Limit which, float value)
    {
        // An index out of range is ignored without notice.
        if (which >= 0 && which < kLimitCount) m_limits[which] = value;
    }
    // The named accessors index with constants below kLimitCount, so they need no range check.
    float GetMinSize() const { return m_limits[kMinSize]; }
    float GetMinGirth() const { return m_limits[kMinGirth]; }
    float GetMinHeight() const { return m_limits[kMinHeight]; }
    float GetMinLeftRight() const { return m_limits[kMinLeftRight]; }
    float GetMinUpDown() const { return m_limits[kMinUpDown]; }
    float GetMinInOut() const { return m_limits[kMinInOut]; }
    float GetMaxSize() const { return m_limits[kMaxSize]; }
    float GetMaxGirth() const { return m_limits[kMaxGirth]; }
    float GetMaxHeight() const { return m_limits[kMaxHeight]; }
    float GetMaxLeftRight() const { return m_limits[kMaxLeftRight]; }
    float GetMaxUpDown() const { return m_limits[kMaxUpDown]; }
    float GetMaxInOut() const { return m_limits[kMaxInOut]; }
    float GetDefaultSize() const { return m_limits[kDefaultSize]; }
    float GetDefaultGirth() const { return m_limits[kDefaultGirth]; }
    float GetDefaultHeight() const { return m_limits[kDefaultHeight]; }
    float GetDefaultLeftRight() const { return m_limits[kDefaultLeftRight]; }
    float GetDefaultUpDown() const { return m_limits[kDefaultUpDown]; }
    float GetDefaultInOut() const { return m_limits[kDefaultInOut]; }
    // None of these setters compares the values with each other: SetMinSize(3) while the maximum
    // is 2 leaves both as given. Keeping minimum, default and maximum in order is up to the
    // caller.
    void SetMinSize(float v) { m_limits[kMinSize] = v; }
    void SetMinGirth(float v) { m_limits[kMinGirth] = v; }
    void SetMinHeight(float v) { m_limits[kMinHeight] = v; }
    void SetMinLeftRight(float v) { m_limits[kMinLeftRight] = v; }
    void SetMinUpDown(float v) { m_limits[kMinUpDown] = v; }
    void SetMinInOut(float v) { m_limits[kMinInOut] = v; }
    void SetMaxSize(float v) { m_limits[kMaxSize] = v; }
    void SetMaxGirth(float v) { m_limits[kMaxGirth] = v; }
    void SetMaxHeight(float v) { m_limits[kMaxHeight] = v; }
    void SetMaxLeftRight(float v) { m_limits[kMaxLeftRight] = v; }
    void SetMaxUpDown(float v) { m_limits[kMaxUpDown] = v; }
    void SetMaxInOut(float v) { m_limits[kMaxInOut] = v; }
    void SetDefaultSize(float v) { m_limits[kDefaultSize] = v; }
    void SetDefaultGirth(float v) { m_limits[kDefaultGirth] = v; }
    void SetDefaultHeight(float v) { m_limits[kDefaultHeight] = v; }
    void SetDefaultLeftRight(float v) { m_limits[kDefaultLeftRight] = v; }
    void SetDefaultUpDown(float v) { m_limits[kDefaultUpDown] = v; }
    void SetDefaultInOut(float v) { m_limits[kDefaultInOut] = v; }

    CCandidateElement(const CCandidateElement&) = delete;
    CCandidateElement& operator=(const CCandidateElement&) = delete;

private:
    std::string m_displayName;
    std::string m_attachmentPoint;
    std::string m_iconFileName;
    std::string m_modelFileName;
    std::string m_textureFileName;
    std::string m_unlockedBy;
    std::string m_unlockDescription;
    int32_t m_sex = 2;
    int32_t m_type = kNoType;
    // Has no initialiser here; the constructor's six steps of three writes cover all 18 entries.
    float m_limits[kLimitCount];
    int32_t m_hidden = 0;
};
