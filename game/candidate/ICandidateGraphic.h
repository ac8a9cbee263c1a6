// The interface of a candidate figure: the three-dimensional candidate assembled from part
// models hung from bones and anchors, coloured by eight material slots, with eye and mouth
// pictures, a turning head and a bobbing spring.
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"

class CTextureWrapper;
struct D3DXMATRIX;
struct D3DXVECTOR3;

// {B6C3E68E-5DEE-4965-9B11-6448A8A75630}
inline constexpr GUID IID_ICandidateGraphic = {0xb6c3e68e, 0x5dee, 0x4965, {0x9b, 0x11, 0x64, 0x48, 0xa8, 0xa7, 0x56, 0x30}};

// Parts are 0..14 (the configuration's slots), material slots 0..7; others are ignored. A
// placement change rebuilds the part tree; a material, picture, light or beard change makes
// every part fetch new batches.
class ICandidateGraphic : public ICoreUnknown {
public:
    virtual void SetPartModel(int32_t part, const char* fileName) = 0;
    virtual void SetPartAttachmentPoint(int32_t part, const char* name) = 0;
    virtual void SetMaterialTexture(int32_t slot, CTextureWrapper* texture) = 0;
    // Red, green, blue, alpha 0..1; drops the slot's texture.
    virtual void SetMaterialColor(int32_t slot, float r, float g, float b, float a) = 0;
    virtual void SetPartSize(int32_t part, float value) = 0;
    virtual void SetPartGirth(int32_t part, float value) = 0;
    virtual void SetPartHeight(int32_t part, float value) = 0;
    virtual void SetPartLeftRight(int32_t part, float value) = 0;
    virtual void SetPartUpDown(int32_t part, float value) = 0;
    virtual void SetPartInOut(int32_t part, float value) = 0;
    virtual void SetPartFlipped(int32_t part, int32_t flipped) = 0;
    virtual void SetPartRotation(int32_t part, const D3DXMATRIX* rotation) = 0;
    virtual int32_t GetPartRotation(int32_t part, D3DXMATRIX* out) = 0;   // 0 for a bad part
    virtual void SetEyeLeftTexture(CTextureWrapper* texture) = 0;
    virtual void SetEyeRightTexture(CTextureWrapper* texture) = 0;
    virtual void SetMouthTexture(CTextureWrapper* texture) = 0;
    virtual void SetEyeLeftTexOffset(float x, float y) = 0;
    virtual void SetEyeRightTexOffset(float x, float y) = 0;
    virtual void SetMouthTexOffset(float x, float y) = 0;
    virtual void SetEyeLeftTexScale(float x, float y) = 0;
    virtual void SetEyeRightTexScale(float x, float y) = 0;
    virtual void SetMouthTexScale(float x, float y) = 0;
    virtual void SetBearded(int32_t bearded) = 0;
    virtual void SetLightPos0(float x, float y, float z) = 0;
    virtual void SetLightPos1(float x, float y, float z) = 0;
    virtual void SetLightDiffuse0(float r, float g, float b) = 0;
    virtual void SetLightDiffuse1(float r, float g, float b) = 0;
    virtual void SetAmbientColor(float r, float g, float b, float a) = 0;
    virtual void SetDiffuseColor(float r, float g, float b, float a) = 0;
    virtual void AddBobPush(float x, float z) = 0;
    virtual void AddBobPushIfBobbing(float x, float z) = 0;
    virtual void SetBobDamping(const D3DXVECTOR3& value) = 0;
    virtual void SetBobStiffness(const D3DXVECTOR3& value) = 0;
    virtual void SetBobRange(const D3DXVECTOR3& value) = 0;
    // 1 once the tree is built and laid out and every part with a model has its batches loaded.
    virtual bool IsReady() = 0;
    // The nearest part a world-space ray hits (5, 6 or 7 for the eye and mouth areas), or 17.
    virtual int32_t PickPart(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) = 0;
    // The outline width at full zoom and at no zoom.
    virtual void SetOutlineWidthRange(float fullZoom, float noZoom) = 0;
    virtual void GetBobPosition(D3DXVECTOR3* out) = 0;
    virtual void GetBobVelocity(D3DXVECTOR3* out) = 0;
    virtual void GetBobAcceleration(D3DXVECTOR3* out) = 0;
    virtual void SetBobPosition(const D3DXVECTOR3& value) = 0;
    virtual void SetBobVelocity(const D3DXVECTOR3& value) = 0;
    virtual void SetBobAcceleration(const D3DXVECTOR3& value) = 0;
    virtual void SetLookAtCamera(int32_t on) = 0;
    // Turns the head toward the target (null: straight ahead); frame 1 takes the target relative
    // to the render-state manager's current world matrix instead of the figure's world transform.
    virtual void LookAt(const D3DXVECTOR3* target, int32_t frame) = 0;
    virtual void GetFacePosition(D3DXVECTOR3* out) = 0;
    // The path of the appearance file the figure was built from ("" when none).
    virtual void SetSourceName(const char* name) = 0;
    virtual const char* GetSourceName() = 0;
    virtual void SetLimitHeadTurn(int32_t on) = 0;
    virtual void SetHeadTurnSpeed(float radiansPerSecond) = 0;
    virtual void SetShowBody(int32_t on) = 0;
    virtual void SetShowHead(int32_t on) = 0;
};
