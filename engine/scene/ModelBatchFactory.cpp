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

// Writes one number and a closing '_' to the key. The 64-byte buffer is ample for the two formats
// in use: the largest float has 39 digits before the point, so "%f" needs at most 47 characters
// with sign and decimals.
void Append(std::string& key, const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    key += text;
    key += '_';
}

// A null vector still writes its count of zeros, which keeps later fields in their places. It also
// means a null vector and an all-zero one give the same key text.
void AppendVector(std::string& key, const float* values, int count, const char* format = "%.2f")
{
    for (int i = 0; i < count; ++i) Append(key, format, values ? values[i] : 0.0);
}

// Lets the vector forms above be read as plain float arrays, x first, and passes null through for
// AppendVector to handle.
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
    // With model "chair", effect "a.fx", id 3, order 10 and kind 1 the key now reads
    // "chair_a.fx_3_10_1_". Without the separators, id 3 with order 10 would read the same as id
    // 31 with order 0.
    for (int32_t number : {look.batchId, look.renderOrder, look.kind}) key += std::to_string(number) + '_';
    // Two decimals make near-equal looks share a batch: 0.001 and 0.004 both print as 0.00.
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

// ---- candidate figures -------------------------------------------------------------------------

namespace {

// Null until SetCandidateBatchFactory is called. It is read only when a candidate batch has to be
// made, so batches already registered are found without it.
CandidateBatchFactory g_candidateFactory = nullptr;

// Compares addresses only. GetBatch hands out a reference, which is given back before the
// comparison; that is fine because the pointer is not dereferenced afterwards.
bool SceneHoldsBatch(CScene* scene, ISceneNodeBatch* batch)
{
    const uint32_t count = scene->GetBatchCount();
    for (uint32_t i = 0; i < count; ++i) {
        ISceneNodeBatch* held = scene->GetBatch(i);
        if (!held) continue;
        held->Release();
        if (held == batch) return true;
    }
    return false;
}

// The batch of the key, or one made and set up by make(); shared by both forms. A key that names
// its scene (ownScene) was added to that scene when made and stays in its list while the scene
// lives: a registered batch missing from the scene belongs to an earlier scene at the same
// address, and a new one takes its key.
template <class Make, class Light>
CModelBatch* FindOrCreate(CScene* scene, const std::string& key, const char* modelName, bool ownScene, Make make,
                          Light light)
{
    // The lookup's reference is either passed on to the caller or released on the paths that turn
    // the batch down.
    ISceneNodeBatch* found = FindRegisteredBatch(key.c_str());
    if (found && ownScene && scene && !SceneHoldsBatch(scene, found)) {
        found->Release();
        found = nullptr;
    }
    if (found) {
        // A batch of another class under this key ends the call with null; it is not replaced, so
        // its owner keeps the registration.
        auto* batch = dynamic_cast<CModelBatch*>(found);
        if (!batch) {
            found->Release();
            return nullptr;
        }
        // A shared batch may have been made for another scene or for none, so it is added to the
        // caller's scene on this path too. The light step is not run again: the batch keeps the
        // settings of the look that created it.
        if (scene) scene->AddBatch(batch);
        return batch;
    }
    CModelBatch* batch = make();
    if (!batch) {
        EchoDebugMessage("WARNING: FindOrCreateModelBatch - out of memory");
        return nullptr;
    }
    // Without a scene no model is loaded, and the batch is still lit, initialised with null and
    // registered.
    if (scene) {
        CResourceManager* resources = GetResourceManager();
        IAnimationManager* animation = resources ? resources->GetAnimationManager() : nullptr;
        ISkinnedModel* model = nullptr;
        if (animation && modelName && *modelName) {
            // Looks for a model already loaded before asking for a load. A null or empty name
            // skips both and ends in the failure branch below.
            model = animation->FindSkinnedModel(modelName);
            if (!model) model = animation->FindOrCreateSkinnedModel(modelName, true);
        }
        if (animation) animation->Release();
        if (!model) {
            EchoDebugMessage("WARNING: FindOrCreateModelBatch - failed to load model %s", modelName ? modelName : "");
            // Nothing has been registered or added to the scene yet, so a failed load leaves no
            // trace and a later call with the same key tries again.
            batch->Release();
            return nullptr;
        }
        batch->SetModel(model);
        model->Release();
    }
    // The model and lights are in place before Initialize runs, and the key is registered only
    // after that, so a lookup cannot find a half-made batch.
    light(batch);
    batch->Initialize(scene);
    RegisterBatch(key.c_str(), batch);
    if (scene) scene->AddBatch(batch);
    return batch;
}

} // namespace

void SetCandidateBatchFactory(CandidateBatchFactory factory) { g_candidateFactory = factory; }

std::string MakeCandidateBatchKey(const CScene* scene, const CandidateBatchLook& look)
{
    char text[64];
    // The scene's address leads the key, so equal looks in two living scenes get separate batches.
    std::snprintf(text, sizeof text, "%p_", static_cast<const void*>(scene));
    std::string key = text;
    key += std::string(look.modelName ? look.modelName : "") + '_';
    key += std::string(look.effectFile ? look.effectFile : "") + '_';
    key += std::to_string(look.batchId) + '_' + std::to_string(look.renderOrder) + '_';
    // A missing colour writes 0, the same text as a colour that packs to 0.
    for (const D3DXVECTOR4* colour : look.colours)
        key += std::to_string(colour ? PackColor(*colour) : 0u) + '_';
    for (CTextureWrapper* texture : look.textures) key += (texture ? texture->GetResourceName() : std::string("NoTex")) + '_';
    // Six decimals here, where the game-object key has two: 0.001 and 0.004 stay apart as 0.001000
    // and 0.004000.
    for (const D3DXVECTOR3* light : look.lights) AppendVector(key, Components(light), 3, "%f");
    AppendVector(key, look.groupA, 6, "%f");
    AppendVector(key, look.groupB, 6, "%f");
    // The flag texts bring their own leading '_', so the key doubles it at this point, as in
    // "0.000000__no_beard_nomouthflip".
    key += look.beard ? "_beard" : "_no_beard";
    key += look.flippedMouth ? "_flippedmouth" : "_nomouthflip";
    key += look.flippedEyeLeft ? "_flippedeyeleft" : "_noeyeleftflip";
    key += look.flippedEyeRight ? "_flippedeyeright" : "_noeyerightflip";
    return key;
}

CModelBatch* FindOrCreateModelBatch(CScene* scene, const CandidateBatchLook& look)
{
    const std::string key = MakeCandidateBatchKey(scene, look);
    return FindOrCreate(
        scene, key, look.modelName, true,
        [&]() -> CModelBatch* {
            // With no factory set this gives null, which FindOrCreate logs and returns to the
            // caller.
            CModelBatch* batch = g_candidateFactory ? g_candidateFactory(look) : nullptr;
            if (batch) {
                batch->SetId(look.batchId);
                batch->SetRenderOrder(look.renderOrder);
            }
            return batch;
        },
        [&](CModelBatch* batch) {
            // These two colours are missing from the key, so when candidates share a batch, the
            // values of the first look stay in force.
            if (look.ambient) batch->SetLightAmbient(look.ambient->x, look.ambient->y, look.ambient->z, look.ambient->w);
            if (look.diffuse) batch->SetLightDiffuse(look.diffuse->x, look.diffuse->y, look.diffuse->z, look.diffuse->w);
            batch->SetLightDirection(0, 0, 0);
            // The remaining lights go through the candidate interface; a batch that does not offer
            // it goes without them. Null entries are skipped, and the reference from the query is
            // released at the end.
            ICandidateBatch* candidate = nullptr;
            if (batch->QueryInterface(IID_ICandidateBatch, reinterpret_cast<void**>(&candidate)) && candidate) {
                if (const D3DXVECTOR3* v = look.lights[0]) candidate->SetLightPos0(v->x, v->y, v->z);
                if (const D3DXVECTOR3* v = look.lights[1]) candidate->SetLightPos1(v->x, v->y, v->z);
                if (const D3DXVECTOR3* v = look.lights[2]) candidate->SetLightDiffuse0(v->x, v->y, v->z);
                if (const D3DXVECTOR3* v = look.lights[3]) candidate->SetLightDiffuse1(v->x, v->y, v->z);
                candidate->Release();
            }
        });
}

CModelBatch* FindOrCreateModelBatch(CScene* scene, const GameObjectBatchLook& look)
{
    const std::string key = MakeGameObjectBatchKey(look);
    // The key names no scene, so a batch the scene does not hold yet is still a valid match: it is
    // added to that scene instead of being replaced.
    return FindOrCreate(
        scene, key, look.modelName, false,
        [&]() -> CModelBatch* {
            CGameObjectBatch* batch =
                CreateGameObjectBatch(look.flags, look.effectFile, look.colour0, look.colour1, look.texture);
            if (batch) {
                batch->SetId(look.batchId);
                batch->SetRenderOrder(look.renderOrder);
            }
            return batch;
        },
        [&](CModelBatch* model) {
            // The cast holds because this step runs only on the batch the lambda above has just
            // created, not on one found in the registry.
            auto* batch = static_cast<CGameObjectBatch*>(model);
            if (look.ambient) batch->SetLightAmbient(look.ambient->x, look.ambient->y, look.ambient->z, look.ambient->w);
            if (look.diffuse) batch->SetLightDiffuse(look.diffuse->x, look.diffuse->y, look.diffuse->z, look.diffuse->w);
            batch->SetLightDirection(0, 0, 0);
            // The positions are handed over as pointers even when null, unlike the colours around
            // them, which are skipped when missing.
            batch->SetLightPosition0(look.lightPosition0);
            batch->SetLightPosition1(look.lightPosition1);
            if (look.lightDiffuse0) {
                // The setter takes three components, so w is dropped here although it counts in
                // the key: looks that differ only in w get separate batches.
                const D3DXVECTOR3 c(look.lightDiffuse0->x, look.lightDiffuse0->y, look.lightDiffuse0->z);
                batch->SetLightDiffuse0(&c);
            }
            if (look.lightDiffuse1) {
                const D3DXVECTOR3 c(look.lightDiffuse1->x, look.lightDiffuse1->y, look.lightDiffuse1->z);
                batch->SetLightDiffuse1(&c);
            }
        });
}
