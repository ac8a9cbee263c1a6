// The world's game objects: the list's templates by kind, and the map objects made from them
// with their transform, textures, lights and party tint.
#include <array>
#include <atomic>

#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/scene/CBXGameObject.h"
#include "engine/scene/CGameObjectManager.h"
#include "engine/scene/IGameObjectGraphic.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/ICandidateGraphic.h"
#include "game/shell/CBXShell.h"

namespace {

// Outline widths at full zoom and at no zoom of every map object.
constexpr float kOutlineFullZoom = 0.05f;
constexpr float kOutlineNoZoom = 0.25f;
// Both figure values go to the red, green and blue channels alike in CreateMapObject, so they
// change how bright a figure looks and leave its hue alone.
constexpr float kFigureAmbient = 0.5f;
constexpr float kFigureLightScale = 5.0f;
constexpr float kHalfPi = 1.57079632679489661923f;

// False while no shell exists, so objects of every type can be made then.
bool MapIconOnlyMode()
{
    CBXShell* shell = GetBXShell();
    return shell && shell->GetMapIconOnlyMode() != 0;
}

// The texture of a file through the resource manager, one reference for the caller; null when
// there is no manager or no such file.
CTextureWrapper* LoadTexture(const char* file)
{
    CResourceManager* resources = GetResourceManager();
    return resources ? resources->GetTexture(file, true, true, true, -1) : nullptr;
}

// The interface must be the one that the id names, since the void pointer is cast to it unchecked.
// A non-null result carries a reference that the caller releases; a null node gives null.
template <class Interface>
Interface* Query(ISceneNode* node, REFIID id)
{
    void* out = nullptr;
    return (node && node->QueryInterface(id, &out)) ? static_cast<Interface*>(out) : nullptr;
}

// SetObjectNode loads this once into a local, so the null test and the call use the same maker
// even if another is installed in between.
std::atomic<classWorld::ObjectGraphicMaker> g_objectGraphicMaker{nullptr};

} // namespace

void classWorld::SetObjectGraphicMaker(ObjectGraphicMaker maker) { g_objectGraphicMaker.store(maker); }

// A null source or a missing maker still reaches SetTemplate, with a null node. The maker's
// reference is given back here after the call.
void classWorld::SetObjectNode(int32_t kind, CCandidateConfig* source, int32_t slotA, int32_t slotB)
{
    if (!m_objectList) return;
    const ObjectGraphicMaker maker = g_objectGraphicMaker.load();
    ISceneNode* node = (source && maker) ? maker(kind, source, slotA, slotB) : nullptr;
    m_objectList->SetTemplate(kind, node);
    if (node) node->Release();
}

void classWorld::ClearObjectNode(int32_t kind)
{
    if (m_objectList) m_objectList->ReleaseTemplate(kind);
}

void classWorld::RemoveObject(int32_t id)
{
    if (id != -1 && m_objectList) m_objectList->RemoveObject(id);
}

CBXGameObject* classWorld::GetObject(int32_t id) const
{
    return (id != -1 && m_objectList) ? m_objectList->GetObject(id) : nullptr;
}

// Returns the new object's id, or -1 when none was made.
int32_t classWorld::CreateMapObject(const char* name, int32_t type, int32_t visible, const char* texture)
{
    if (MapIconOnlyMode() && type != 40 && type != 41) return -1;
    if (!m_objectList) return -1;
    // A texture overrides the visible argument: visible 0 with a file name gives shown 1, while
    // visible 0 with a null or empty name stays 0.
    const bool textured = texture && *texture;
    const int32_t shown = textured ? 1 : visible;

    const int32_t id = m_objectList->CreateObject(name ? name : "", type, shown != 0);
    if (id == -1) return -1;
    CBXGameObject* object = m_objectList->GetObject(id);
    // The object exists in the list by now, so its id is returned even though its transform and
    // look could not be set.
    if (!object) return id;

    // A quarter turn back about the first axis, in radians.
    object->rotation[0] = -kHalfPi;
    object->rotation[1] = 0.0f;
    object->rotation[2] = 0.0f;
    object->scale[0] = object->scale[1] = object->scale[2] = 1.0f;

    if (ISceneNode* node = object->GetGraphicNode(true)) {
        // The node is asked for both interfaces independently, and each block is skipped when its
        // interface is not there.
        if (auto* material = Query<IGameObjectGraphic>(node, IID_IGameObjectGraphic)) {
            material->SetOutlineWidths(kOutlineFullZoom, kOutlineNoZoom);
            CTextureWrapper* image = textured ? LoadTexture(texture) : nullptr;
            // Called with null as well, when no texture was asked for or its file gave none.
            material->SetTexture(2, image);
            if (image) image->Release();
            material->Release();
        }
        if (auto* model = Query<ICandidateGraphic>(node, IID_ICandidateGraphic)) {
            model->SetOutlineWidthRange(kOutlineFullZoom, kOutlineNoZoom);
            model->SetAmbientColor(kFigureAmbient, kFigureAmbient, kFigureAmbient, 1.0f);
            model->SetLightDiffuse1(kFigureLightScale, kFigureLightScale, kFigureLightScale);
            const int32_t row = FindActivistRowByIconType(type);
            if (row >= 0 && shown != 0) {
                // Mid grey, about 0.5 in each channel, is the starting colour handed to
                // GetPartyColor.
                std::array<float, 4> colour = {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f};
                GetPartyColor(GetMapObjectGraphicKind(type), colour);
                int32_t slots[2] = {-1, -1};
                GetActivistTintSlots(row, slots[0], slots[1]);
                for (int32_t slot : slots) {
                    // A slot of -1 means no material to tint, so a figure may have two tinted
                    // parts, one or none.
                    if (slot != -1) model->SetMaterialColor(slot, colour[0], colour[1], colour[2], colour[3]);
                }
            }
            model->Release();
        }
        node->Release();
    }
    object->Release();
    return id;
}
