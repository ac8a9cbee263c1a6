// Skinning 10,000 vertices with four influences each on the CPU, and advancing an animation
// controller with 40 outputs and two tracks.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/d3d9/D3DXAnim.h"
#include "platform/d3d9/D3DXSkin.h"

namespace {

// Times two per-frame animation costs on the CPU, without a device. The first blends a vertex
// array by bone matrices that stay the same, writing to a separate target so the source is
// unchanged between iterations. The second steps a controller that mixes two looping key sets and
// writes the results into an array of matrices. All keys, weights and names are registered before
// timing starts.
void BM_UpdateSkinnedMesh(benchmark::State& state)
{
    const DWORD vertices = 10000, bones = 40;
    // The elements take 12 + 12 + 8 = 32 bytes, which is the eight floats per vertex that source
    // and target are sized for.
    const D3DVERTEXELEMENT9 decl[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}, D3DDECL_END()};
    ID3DXSkinInfo* skin = nullptr;
    D3DXCreateSkinInfo(vertices, decl, bones, &skin);
    // Vertex v is influenced by bones v, v+1, v+2, v+3 (mod 40) with weights 0.4, 0.3, 0.2, 0.1.
    const float w[4] = {0.4f, 0.3f, 0.2f, 0.1f};
    for (DWORD b = 0; b < bones; ++b) {
        std::vector<DWORD> list;
        std::vector<FLOAT> weights;
        for (DWORD v = 0; v < vertices; ++v) {
            // Gives how far bone b lies past the vertex's first bone. For v = 41 and b = 3 it is
            // (3 + 40 - 1) % 40 = 2, weight 0.2. Adding bones first keeps the unsigned subtraction
            // from going below zero.
            const DWORD slot = (b + bones - v % bones) % bones;
            if (slot < 4) {
                list.push_back(v);
                weights.push_back(w[slot]);
            }
        }
        skin->SetBoneInfluence(b, static_cast<DWORD>(list.size()), list.data(), weights.data());
    }
    std::vector<float> source(vertices * 8, 0.5f), target(vertices * 8);
    std::vector<D3DXMATRIX> matrices(bones);
    for (DWORD b = 0; b < bones; ++b) D3DXMatrixRotationY(&matrices[b], 0.01f * b);
    for (auto _ : state) {
        skin->UpdateSkinnedMesh(matrices.data(), nullptr, source.data(), target.data());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(state.iterations() * vertices);
    skin->Release();
}
BENCHMARK(BM_UpdateSkinnedMesh);

void BM_AdvanceTime(benchmark::State& state)
{
    const UINT outputs = 40;
    ID3DXAnimationController* controller = nullptr;
    // The numbers are upper limits: 40 outputs, 2 sets, 2 tracks and 4 events. More sets or tracks
    // below need larger limits here.
    D3DXCreateAnimationController(outputs, 2, 2, 4, &controller);
    std::vector<D3DXMATRIX> frames(outputs);
    ID3DXKeyframedAnimationSet* sets[2] = {};
    for (int s = 0; s < 2; ++s) {
        D3DXCreateKeyframedAnimationSet(s ? "Run" : "Walk", 30.0, D3DXPLAY_LOOP, outputs, 0, nullptr, &sets[s]);
        // 30 keys of each kind per output, one second long.
        std::vector<D3DXKEY_VECTOR3> scale(30), translation(30);
        std::vector<D3DXKEY_QUATERNION> rotation(30);
        for (int k = 0; k < 30; ++k) {
            scale[k] = {static_cast<float>(k), {1, 1, 1}};
            translation[k] = {static_cast<float>(k), {static_cast<float>(k), 0, 0}};
            rotation[k].Time = static_cast<float>(k);
            D3DXQuaternionRotationYawPitchRoll(&rotation[k].Value, 0.1f * k, 0, 0);
        }
        // Keys and outputs are joined by name, so these names must match the ones registered as
        // outputs below.
        for (UINT o = 0; o < outputs; ++o)
            sets[s]->RegisterAnimationSRTKeys(("Bone" + std::to_string(o)).c_str(), 30, 30, 30, scale.data(),
                                              rotation.data(), translation.data(), nullptr);
        controller->RegisterAnimationSet(sets[s]);
        controller->SetTrackAnimationSet(s, sets[s]);
        controller->SetTrackWeight(s, 0.5f);
    }
    // The controller writes through these addresses, so frames must not be resized while it is in
    // use.
    for (UINT o = 0; o < outputs; ++o)
        controller->RegisterAnimationOutput(("Bone" + std::to_string(o)).c_str(), &frames[o], nullptr, nullptr, nullptr);
    for (auto _ : state) {
        // A step of 1/60 second is half a tick at 30 ticks per second, so sampling also falls
        // between keys and has to interpolate.
        controller->AdvanceTime(1.0 / 60.0, nullptr);
        benchmark::DoNotOptimize(frames.data());
    }
    sets[0]->Release();
    sets[1]->Release();
    controller->Release();
}
BENCHMARK(BM_AdvanceTime);

} // namespace
