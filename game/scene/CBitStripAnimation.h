// A map animation cut from sheets of equal frames and drawn as one camera-facing quad: frame
// after frame at a fixed rate, then, for a hold time, a final frame of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/scene/IAnim.h"

class CTextureWrapper;

class CBitStripAnimation : public IAnim {
public:
    static constexpr uint32_t kNoFinalFrame = 0xFFFFFFFFu;

    // Quad size in map units; the final frame shows after the last one while the hold time lasts.
    CBitStripAnimation(float quadWidth, float quadHeight, uint32_t frameCount, uint32_t framesPerSecond,
                       int32_t holdMs, uint32_t finalFrame);
    ~CBitStripAnimation() override;

    // One texture per sheet file from the resource manager; E_FAIL when one cannot be had.
    HRESULT Load() override;
    HRESULT Restore() override { Load(); return S_OK; }
    HRESULT Render() override;
    HRESULT ReleaseTextures() override;
    HRESULT Update(uint32_t elapsedMs) override;
    void Destroy() override { delete this; }
    bool IsFinished() override;
    const char* GetName() override { return m_name.c_str(); }
    // E_INVALIDARG for no files, a frame size of 0 or one larger than the sheet; else the
    // sheet's size read from the first file's header (its ".VLTex" form first).
    HRESULT SetFrames(const std::vector<std::string>& files, uint32_t frameWidth, uint32_t frameHeight) override;
    HRESULT SetPosition(const D3DXVECTOR3& position) override { m_position = position; return S_OK; }
    HRESULT SetScale(const D3DXVECTOR3& scale) override { m_scale = scale; return S_OK; }
    HRESULT SetAlpha(float alpha) override { m_alpha = alpha; return S_OK; }
    HRESULT SetFolder(const char* folder) override { m_folder = folder ? folder : ""; return S_OK; }
    HRESULT SetHeightOffset(float offset) override { m_heightOffset = offset; return S_OK; }

    const std::vector<std::string>& GetFrameFiles() const { return m_files; }
    uint32_t GetCurrentFrame() const { return m_currentFrame; }
    uint32_t GetFrameCount() const { return m_frameCount; }
    uint32_t GetFramesPerSecond() const { return m_framesPerSecond; }
    uint32_t GetFrameTime() const { return m_frameTime; }
    uint32_t GetCountdown() const { return m_countdown; }
    uint32_t GetColumns() const { return m_columns; }
    uint32_t GetRows() const { return m_rows; }
    int32_t GetHoldTime() const { return m_holdTime; }
    uint32_t GetFinalFrame() const { return m_finalFrame; }
    bool HasReachedEnd() const { return m_reachedEnd; }
    const D3DXVECTOR3& GetPosition() const { return m_position; }
    const D3DXVECTOR3& GetScale() const { return m_scale; }
    float GetAlpha() const { return m_alpha; }
    const std::string& GetFolder() const { return m_folder; }
    float GetQuadWidth() const { return m_quadWidth; }
    float GetQuadHeight() const { return m_quadHeight; }
    // The frame drawn now: the final frame once the end was reached.
    uint32_t GetShownFrame() const { return m_reachedEnd ? m_finalFrame : m_currentFrame; }

    CBitStripAnimation(const CBitStripAnimation&) = delete;
    CBitStripAnimation& operator=(const CBitStripAnimation&) = delete;

private:
    std::vector<std::string> m_files;
    std::vector<CTextureWrapper*> m_textures;   // one reference each, after Load
    uint32_t m_currentFrame = 0;
    uint32_t m_frameCount;
    uint32_t m_framesPerSecond;
    uint32_t m_frameWidth = 0, m_frameHeight = 0;
    uint32_t m_sheetWidth = 0, m_sheetHeight = 0;
    uint32_t m_columns = 0, m_rows = 0;
    float m_uStep = 0.0f, m_vStep = 0.0f;
    float m_quadWidth, m_quadHeight;
    D3DXVECTOR3 m_position{0, 0, 0};
    D3DXVECTOR3 m_scale{1, 1, 1};
    float m_alpha = 1.0f;
    uint32_t m_countdown = 0;
    uint32_t m_frameTime = 0;
    std::string m_folder = "gfx/map_data/anim";
    std::string m_name = "BitStripAnimation";
    int32_t m_holdTime;
    uint32_t m_finalFrame;
    bool m_reachedEnd = false;
    float m_heightOffset = 0.0f;
};
