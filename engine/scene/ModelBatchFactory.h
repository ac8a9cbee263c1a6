// Shared model batches for graphics that look alike: every setting that changes the look goes
// into a text key, and graphics with equal keys draw through one registered batch.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/ICoreUnknown.h"

class CScene;
class CTextureWrapper;
class CModelBatch;
struct D3DXVECTOR3;
struct D3DXVECTOR4;

// The looks of a game-object batch. Colour 0 is not part of the key: graphics that differ only
// in it share a batch.
struct GameObjectBatchLook {
    int32_t batchId = 0;
    int32_t renderOrder = 0;
    int32_t kind = 0;
    uint32_t flags = 0;
    const char* modelName = "";
    const char* effectFile = "";
    const D3DXVECTOR3* lightPosition0 = nullptr;
    const D3DXVECTOR3* lightPosition1 = nullptr;
    const D3DXVECTOR4* lightDiffuse0 = nullptr;
    const D3DXVECTOR4* lightDiffuse1 = nullptr;
    const D3DXVECTOR4* ambient = nullptr;
    const D3DXVECTOR4* diffuse = nullptr;
    const D3DXVECTOR4* colour0 = nullptr;
    const D3DXVECTOR4* colour1 = nullptr;
    CTextureWrapper* texture = nullptr;   // no reference taken
};

// Model, effect, id, order and kind, then colour 1, the light positions, the light colours, the
// ambient and diffuse colours with two decimals each, then the texture's name or "NoTex"; every
// field is followed by "_" so neighbouring numbers cannot run together.
std::string MakeGameObjectBatchKey(const GameObjectBatchLook& look);

// The registered batch of the look (added to the scene when one is given), or a new one that is
// loaded, initialised with the scene, registered and added; one reference for the caller, null
// when the model cannot be loaded or memory runs out.
CModelBatch* FindOrCreateModelBatch(CScene* scene, const GameObjectBatchLook& look);

// ---- candidate figures -------------------------------------------------------------------------

// A candidate part's batch (the candidate creator's batch class answers it): the look of every
// material channel 0..12, the two lights and the eye and mouth pictures.
// {53D4DA64-96A4-49EB-B032-4F2AD3844BA3}
inline constexpr GUID IID_ICandidateBatch = {0x53d4da64, 0x96a4, 0x49eb, {0xb0, 0x32, 0x4f, 0x2a, 0xd3, 0x84, 0x4b, 0xa3}};
class ICandidateBatch : public ICoreUnknown {
public:
    // Drops the channel's texture; channels above 12 are ignored.
    virtual void SetMaterialColor(int32_t channel, float r, float g, float b, float a) = 0;
    virtual void SetMaterialTexture(int32_t channel, CTextureWrapper* texture) = 0;   // a reference of its own
    virtual void SetLightPos0(float x, float y, float z) = 0;
    virtual void SetLightPos1(float x, float y, float z) = 0;
    virtual void SetLightDiffuse0(float r, float g, float b) = 0;
    virtual void SetLightDiffuse1(float r, float g, float b) = 0;
    virtual void SetEyeLeftTexture(CTextureWrapper* texture) = 0;
    virtual void SetEyeRightTexture(CTextureWrapper* texture) = 0;
    virtual void SetMouthTexture(CTextureWrapper* texture) = 0;
    virtual void SetEyeLeftTexScale(float x, float y) = 0;
    virtual void SetEyeRightTexScale(float x, float y) = 0;
    virtual void SetMouthTexScale(float x, float y) = 0;
    virtual void SetEyeLeftTexOffset(float x, float y) = 0;
    virtual void SetEyeRightTexOffset(float x, float y) = 0;
    virtual void SetMouthTexOffset(float x, float y) = 0;
    virtual void SetBearded(int32_t bearded) = 0;
};

// The looks of a candidate part's batch. The ambient and diffuse colours are not part of the key.
struct CandidateBatchLook {
    int32_t batchId = 0;
    int32_t renderOrder = 0;
    const char* modelName = "";
    const char* effectFile = "";
    const D3DXVECTOR3* lights[4] = {};
    const D3DXVECTOR4* ambient = nullptr;
    const D3DXVECTOR4* diffuse = nullptr;
    const D3DXVECTOR4* colours[8] = {};
    CTextureWrapper* textures[11] = {};   // no references taken
    float groupA[6] = {};
    bool flippedMouth = false, flippedEyeLeft = false, flippedEyeRight = false;
    float groupB[6] = {};
    bool beard = false;
};

// The scene's address, model, effect, id and order, the eight colours packed as ARGB, the eleven
// texture names ("NoTex" for each missing one), the light vectors, the two groups of six and the
// four flag texts; every field followed by "_".
std::string MakeCandidateBatchKey(const CScene* scene, const CandidateBatchLook& look);

// The candidate creator's batch factory: a new batch (one reference) for the look, or null.
using CandidateBatchFactory = CModelBatch* (*)(const CandidateBatchLook& look);
void SetCandidateBatchFactory(CandidateBatchFactory factory);

// As the game-object form, with the candidate key, the creator's factory, and the four light
// vectors (light positions 0 and 1, light colours 0 and 1) given to the batch's candidate interface.
// A registered batch that the scene does not hold was made for a scene since gone whose address
// the new one reuses: a batch of the scene's own replaces it under the key.
CModelBatch* FindOrCreateModelBatch(CScene* scene, const CandidateBatchLook& look);
