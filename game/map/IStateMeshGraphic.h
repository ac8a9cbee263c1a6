// The interface of a state's slab graphic, which the map graphic and the map editor draw part by
// part, and through which the state's colours and extension switch reach it.
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"

class CBoundBox;
class CScene;
class CVertexBufferWrapper;

// {A9D0AE14-17DE-4F86-BB58-12F4A22FF152}
inline constexpr GUID IID_IStateMeshGraphic = {0xa9d0ae14, 0x17de, 0x4f86, {0xbb, 0x58, 0x12, 0xf4, 0xa2, 0x2f, 0xf1, 0x52}};

// Four floats red, green, blue, alpha in 0..1.
struct StateColor {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

class IStateMeshGraphic : public ICoreUnknown {
public:
    virtual uint32_t GetNameHash() = 0;
    virtual void SetStateIndex(int32_t index) = 0;
    virtual int32_t GetStateIndex() = 0;
    virtual void SetBorderColor(const StateColor& color) = 0;
    virtual void SetBorderColor(uint32_t argb) = 0;
    virtual StateColor GetBorderColor() = 0;
    virtual void SetFillColor(const StateColor& color) = 0;
    virtual void SetFillColor(uint32_t argb) = 0;
    virtual StateColor GetFillColor() = 0;
    virtual void SetFitTexture(int32_t on) = 0;
    virtual int32_t GetFitTexture() = 0;
    virtual void SetFlags(int32_t hasExtension) = 0;
    virtual int32_t HasExtension() = 0;
    virtual void SetShowExtension(int32_t on) = 0;
    virtual int32_t GetShowExtension() = 0;
    virtual void SetBoundBox(const CBoundBox* box) = 0;
    virtual void GetBoundBox(CBoundBox* out) = 0;
    virtual void SetExtensionBoundBox(const CBoundBox* box) = 0;
    virtual void GetExtensionBoundBox(CBoundBox* out) = 0;
    virtual int32_t Reserved() = 0;   // answers 0
    virtual HRESULT BeginDraw(CScene* scene) = 0;
    virtual HRESULT Render(CScene* scene) = 0;
    virtual HRESULT EndDraw(CScene* scene) = 0;
    virtual HRESULT RenderAgain(CScene* scene) = 0;   // the same scene-node render
    virtual HRESULT DrawTop(CScene* scene, int32_t setColour) = 0;
    virtual HRESULT DrawBorder(CScene* scene, int32_t setColour) = 0;
    virtual HRESULT DrawWalls(CScene* scene, int32_t setColour, int32_t lit) = 0;
    virtual void SetReady(int32_t ready) = 0;
    virtual int32_t IsReady() = 0;
    // Both take over the caller's reference.
    virtual void SetUnlitVertexBuffer(CVertexBufferWrapper* buffer) = 0;
    virtual void SetLitVertexBuffer(CVertexBufferWrapper* buffer) = 0;
    virtual void SetShared(int32_t shared) = 0;
    virtual int32_t IsShared() = 0;
    virtual uint32_t GetUnlitVertexTotal() = 0;
    virtual uint32_t GetLitVertexTotal() = 0;
};
