// A candidate's appearance configuration: the element worn in each of fifteen body-part slots
// with its placement, the colour or texture of eight material slots, gender and beard flag;
// stored on its own as a ".candidatecfgxml" file.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CDataDefObject.h"
#include "game/candidate/CCandidateMaterial.h"

class CCandidateElement;
class CTextureWrapper;

class CCandidateConfig : public CDataDefObject {
public:
    static constexpr int32_t kPartCount = 15;
    static constexpr int32_t kMaterialCount = 8;
    static constexpr int32_t kNoPart = 17;
    static constexpr int32_t kNoMaterial = 13;

    enum Part : int32_t {
        kBody, kHead, kNose, kEarLeft, kEarRight, kEyeLeft, kEyeRight, kMouth, kGlasses, kHairStyle,
        kEyeBrowLeft, kEyeBrowRight, kFacialHair, kHat, kProp
    };

    struct PartValues {
        float size = 1.0f;
        float height = 1.0f;
        float leftRight = 0.0f;
        float upDown = 0.0f;
        float inOut = 0.0f;
        float girth = 1.0f;
        float yaw = 0.0f;
        float pitch = 0.0f;
        float roll = 0.0f;
        int32_t flipped = 0;
    };

    CCandidateConfig();
    // A copy of the other configuration (see CopyFrom); the count starts at 0.
    CCandidateConfig(const CCandidateConfig& other);
    ~CCandidateConfig() override;

    CDataDefObject* FindChild(const char*, const char*) override { return nullptr; }
    int AddChild(CDataDefObject*) override { return 0; }
    // The reader: one name/value pair of the file; unknown names and out-of-range cursors are
    // ignored. Always true.
    bool SetElement(const char* name, const char* value) override;
    bool FinishLoading() override { return true; }
    HRESULT Save(const char* path) override { return SaveToFile(path) ? S_OK : E_FAIL; }

    // The slot name of body-part slot 0..14, or null; the slot of a name (case ignored), or -1.
    static const char* PartSlotName(int32_t slot);
    static int32_t PartSlotFromName(const char* name);
    // The element type that fits a slot (the right-hand twins take their left slot's type).
    static int32_t ElementTypeForSlot(int32_t slot);

    // Body-part accessors: slots outside 0..14 are ignored by setters; getters give null / 0.
    void SetPartElement(int32_t slot, CCandidateElement* element);
    CCandidateElement* GetPartElement(int32_t slot) const;   // an added reference, or null
    void SetPartSize(int32_t slot, float v) { if (Valid(slot)) m_values[slot].size = v; }
    void SetPartHeight(int32_t slot, float v) { if (Valid(slot)) m_values[slot].height = v; }
    void SetPartLeftRight(int32_t slot, float v) { if (Valid(slot)) m_values[slot].leftRight = v; }
    void SetPartUpDown(int32_t slot, float v) { if (Valid(slot)) m_values[slot].upDown = v; }
    void SetPartInOut(int32_t slot, float v) { if (Valid(slot)) m_values[slot].inOut = v; }
    void SetPartGirth(int32_t slot, float v) { if (Valid(slot)) m_values[slot].girth = v; }
    void SetPartYaw(int32_t slot, float v) { if (Valid(slot)) m_values[slot].yaw = v; }
    void SetPartPitch(int32_t slot, float v) { if (Valid(slot)) m_values[slot].pitch = v; }
    void SetPartRoll(int32_t slot, float v) { if (Valid(slot)) m_values[slot].roll = v; }
    void SetPartFlipped(int32_t slot, int32_t v) { if (Valid(slot)) m_values[slot].flipped = v; }
    float GetPartSize(int32_t slot) const { return Valid(slot) ? m_values[slot].size : 0.0f; }
    float GetPartHeight(int32_t slot) const { return Valid(slot) ? m_values[slot].height : 0.0f; }
    float GetPartLeftRight(int32_t slot) const { return Valid(slot) ? m_values[slot].leftRight : 0.0f; }
    float GetPartUpDown(int32_t slot) const { return Valid(slot) ? m_values[slot].upDown : 0.0f; }
    float GetPartInOut(int32_t slot) const { return Valid(slot) ? m_values[slot].inOut : 0.0f; }
    float GetPartGirth(int32_t slot) const { return Valid(slot) ? m_values[slot].girth : 0.0f; }
    float GetPartYaw(int32_t slot) const { return Valid(slot) ? m_values[slot].yaw : 0.0f; }
    float GetPartPitch(int32_t slot) const { return Valid(slot) ? m_values[slot].pitch : 0.0f; }
    float GetPartRoll(int32_t slot) const { return Valid(slot) ? m_values[slot].roll : 0.0f; }
    int32_t GetPartFlipped(int32_t slot) const { return Valid(slot) ? m_values[slot].flipped : 0; }

    // Material accessors: slots outside 0..7 do nothing; kind -1, colour 0, texture null.
    void SetMaterialColor(int32_t slot, uint32_t argb);
    void SetMaterialTexture(int32_t slot, CTextureWrapper* texture);
    // The texture requested from the resource manager by name (CCandidateMaterial::SetTexturePath).
    void SetMaterialTexturePath(int32_t slot, const char* path);
    int32_t GetMaterialKind(int32_t slot) const;
    uint32_t GetMaterialColor(int32_t slot) const;
    CTextureWrapper* GetMaterialTexture(int32_t slot) const;   // an added reference, or null
    const std::string& GetMaterialTexturePath(int32_t slot) const;

    const char* GetDisplayName() const { return m_displayName.c_str(); }
    void SetDisplayName(const char* name) { m_displayName = name ? name : ""; }
    int32_t GetGender() const { return m_gender; }   // 0 male, 1 female, 2 either
    int32_t GetBearded() const { return m_bearded; }
    void SetBearded(int32_t bearded) { m_bearded = bearded; }
    int32_t GetCurrentPart() const { return m_currentPart; }
    int32_t GetCurrentMaterial() const { return m_currentMaterial; }

    // Stores the gender; with refit, parts that no longer fit are drawn again.
    void ChangeGender(int32_t gender, int32_t refit);
    // Random gender, materials and parts from the cosmetic generator; right-hand twins copy
    // the left; part values and the beard flag are kept.
    void Randomize();
    // A random visible, unlocked element of the slot's type for the gender; nothing changes
    // when none exists.
    void RandomizePart(int32_t slot);
    // A random material of the slot's palette.
    void RandomizeMaterial(int32_t slot);

    // Makes this configuration a copy of the other (its own references on elements and
    // textures).
    void CopyFrom(const CCandidateConfig& other);
    // Writes the ".candidatecfgxml" document; 1 when the file was written, else 0.
    int SaveToFile(const char* path) const;

    CCandidateConfig& operator=(const CCandidateConfig&) = delete;

private:
    static bool Valid(int32_t slot) { return slot >= 0 && slot < kPartCount; }
    void CopyLeftToRight(int32_t left, int32_t right);

    std::string m_displayName;
    int32_t m_gender = 0;
    int32_t m_bearded = 0;
    CCandidateElement* m_parts[kPartCount] = {};   // one reference each
    PartValues m_values[kPartCount];
    CCandidateMaterial m_materials[kMaterialCount];
    int32_t m_currentPart = kNoPart;
    int32_t m_currentMaterial = kNoMaterial;
};

// A new empty configuration registered under the name (replacing an older one); one reference
// for the caller.
CCandidateConfig* CreateCandidateConfig(const char* name);
