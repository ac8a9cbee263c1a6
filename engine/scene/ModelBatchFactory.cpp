// The game-object form of the shared model-batch lookup.
#include "engine/scene/ModelBatchFactory.h"

#include <cstdio>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/scene/CGameObjectBatch.h"
#include "engine/scene/CScene.h"
#include "engine/scene/IAnimationManager.h"
#include "engine/scene/ISkinnedModel.h"
#include "engine/scene/SceneNodeUtility.h"
#include "platform/d3d9/D3DXMath.h"

namespace {

void Append(std::string& key, const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    key += text;
    key += '_';
}

void AppendVector(std::string& key, const float* values, int count)
{
    for (int i = 0; i < count; ++i) Append(key, "%.2f", values ? values[i] : 0.0);
}

const float* Components(const D3DXVECTOR3* v) { return v ? &v->x : nullptr; }
const float* Components(const D3DXVECTOR4* v) { return v ? &v->x : nullptr; }

} // namespace

std::string MakeGameObjectBatchKey(const GameObjectBatchLook& look)
{
    std::string key;
    key += look.modelName ? look.modelName : "";
    key += '_';
    key += look.effectFile ? look.effectFile : "";
    key += '_';
    for (int32_t number : {look.batchId, look.renderOrder, look.kind}) key += std::to_string(number) + '_';
    AppendVector(key, Components(look.colour1), 4);
    AppendVector(key, Components(look.lightPosition0), 3);
    AppendVector(key, Components(look.lightPosition1), 3);
    AppendVector(key, Components(look.lightDiffuse0), 4);
    AppendVector(key, Components(look.lightDiffuse1), 4);
    AppendVector(key, Components(look.ambient), 4);
    AppendVector(key, Components(look.diffuse), 4);
    key += look.texture ? look.texture->GetResourceName() : std::string("NoTex");
    return key;
}

CModelBatch* FindOrCreateModelBatch(CScene* scene, const GameObjectBatchLook& look)
{
    const std::string key = MakeGameObjectBatchKey(look);
    if (ISceneNodeBatch* found = FindRegisteredBatch(key.c_str())) {
        // The registry's reference becomes the caller's; an entry of another kind under the key is not ours.
        auto* batch = dynamic_cast<CModelBatch*>(found);
        if (!batch) {
            found->Release();
            return nullptr;
        }
        if (scene) scene->AddBatch(batch);
        return batch;
    }
    CGameObjectBatch* batch = CreateGameObjectBatch(look.flags, look.effectFile, look.colour0, look.colour1, look.texture);
    if (!batch) {
        EchoDebugMessage("WARNING: FindOrCreateModelBatch - out of memory");
        return nullptr;
    }
    batch->SetId(look.batchId);
    batch->SetRenderOrder(look.renderOrder);
    if (scene) {
        CResourceManager* resources = GetResourceManager();
        IAnimationManager* animation = resources ? resources->GetAnimationManager() : nullptr;
        ISkinnedModel* model = nullptr;
        if (animation && look.modelName && *look.modelName) {
            model = animation->FindSkinnedModel(look.modelName);
            if (!model) model = animation->FindOrCreateSkinnedModel(look.modelName, true);
        }
        if (animation) animation->Release();
        if (!model) {
            EchoDebugMessage("WARNING: FindOrCreateModelBatch - failed to load model %s", look.modelName ? look.modelName : "");
            batch->Release();
            return nullptr;
        }
        batch->SetModel(model);
        model->Release();
    }
    if (look.ambient) batch->SetLightAmbient(look.ambient->x, look.ambient->y, look.ambient->z, look.ambient->w);
    if (look.diffuse) batch->SetLightDiffuse(look.diffuse->x, look.diffuse->y, look.diffuse->z, look.diffuse->w);
    batch->SetLightDirection(0, 0, 0);
    batch->SetLightPosition0(look.lightPosition0);
    batch->SetLightPosition1(look.lightPosition1);
    if (look.lightDiffuse0) {
        const D3DXVECTOR3 c(look.lightDiffuse0->x, look.lightDiffuse0->y, look.lightDiffuse0->z);
        batch->SetLightDiffuse0(&c);
    }
    if (look.lightDiffuse1) {
        const D3DXVECTOR3 c(look.lightDiffuse1->x, look.lightDiffuse1->y, look.lightDiffuse1->z);
        batch->SetLightDiffuse1(&c);
    }
    batch->Initialize(scene);
    RegisterBatch(key.c_str(), batch);
    if (scene) scene->AddBatch(batch);
    return batch;
}
