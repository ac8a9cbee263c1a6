// The list of materials offered for one material slot of a candidate configuration.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/CDataDefObject.h"

class CCandidateMaterial;

class CCandidateMaterialPalette : public CDataDefObject {
public:
    static constexpr int32_t kNoSlot = 13;

    CCandidateMaterialPalette() = default;
    ~CCandidateMaterialPalette() override;

    CDataDefObject* FindChild(const char*, const char*) override { return nullptr; }
    int AddChild(CDataDefObject*) override { return 0; }
    // "InternalName", "MaterialID" (a slot name) and "Material" (a registered material's name).
    bool SetElement(const char* name, const char* value) override;
    bool FinishLoading() override { return true; }
    HRESULT Save(const char*) override { return E_NOTIMPL; }

    int32_t GetMaterialCount() const { return static_cast<int32_t>(m_materials.size()); }
    // The material with an added reference (also in out), or null for an index out of range.
    CCandidateMaterial* GetMaterial(int32_t index, CCandidateMaterial** out = nullptr) const;
    void AddMaterial(CCandidateMaterial* material);   // null ignored; the palette adds its reference

    int32_t m_materialID = kNoSlot;

    CCandidateMaterialPalette(const CCandidateMaterialPalette&) = delete;
    CCandidateMaterialPalette& operator=(const CCandidateMaterialPalette&) = delete;

private:
    std::vector<CCandidateMaterial*> m_materials;   // one reference each
};

// The material slot of a slot name (letter case ignored), or -1.
int32_t MaterialSlotFromName(const char* name);
// The name of material slot 0..7, or null.
const char* MaterialSlotName(int32_t slot);
