// Shared model batches for graphics that look alike: every setting that changes the look goes
// into a text key, and graphics with equal keys draw through one registered batch.
#pragma once

#include <cstdint>
#include <string>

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
