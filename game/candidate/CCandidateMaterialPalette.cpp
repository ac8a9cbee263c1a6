// Material palettes: the reader of "CandidateMaterialPalette" data.
#include "game/candidate/CCandidateMaterialPalette.h"

#include <strings.h>

#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateMaterial.h"

namespace {
// Turns the text elements of a palette definition into a material slot number and a list of
// counted material references. SetElement maps slot names to indices through this table, so the
// table's order is the slot numbering: "skin" gives 2. GetMaterial and the destructor rely on
// AddMaterial storing no null pointer.
constexpr const char* kSlotNames[8] = {"Hair", "FacialHair", "Skin", "Shirt", "Jacket", "Accessory", "Pants", "Shoes"};
} // namespace

int32_t MaterialSlotFromName(const char* name)
{
    if (!name) return -1;
    for (int32_t i = 0; i < 8; ++i)
        if (!strcasecmp(name, kSlotNames[i])) return i;
    return -1;
}

const char* MaterialSlotName(int32_t slot) { return (slot >= 0 && slot < 8) ? kSlotNames[slot] : nullptr; }

CCandidateMaterialPalette::~CCandidateMaterialPalette()
{
    for (CCandidateMaterial* m : m_materials) m->Release();
}

bool CCandidateMaterialPalette::SetElement(const char* name, const char* value)
{
    if (!name || !value) return false;
    if (!strcasecmp(name, "InternalName")) {
        SetName(value, true);
    } else if (!strcasecmp(name, "MaterialID")) {
        const int32_t slot = MaterialSlotFromName(value);
        // An unknown slot name leaves the earlier value in place, and the element still counts as
        // handled.
        if (slot >= 0) m_materialID = slot;
    } else if (!strcasecmp(name, "Material")) {
        if (CCandidateMaterial* material = GetCandidateMaterialByName(value)) {
            AddMaterial(material);
            // AddMaterial has taken the palette's own reference, so the one from the lookup is
            // given back here.
            material->Release();
        }
    } else {
        return false;
    }
    return true;
}

CCandidateMaterial* CCandidateMaterialPalette::GetMaterial(int32_t index, CCandidateMaterial** out) const
{
    CCandidateMaterial* material = nullptr;
    if (index >= 0 && index < GetMaterialCount()) {
        material = m_materials[static_cast<size_t>(index)];
        // This reference is the caller's to release, and it is one reference even when out is also
        // filled.
        material->AddRef();
    }
    if (out) *out = material;
    return material;
}

void CCandidateMaterialPalette::AddMaterial(CCandidateMaterial* material)
{
    if (!material) return;
    material->AddRef();
    m_materials.push_back(material);
}
