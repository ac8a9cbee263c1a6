// Strip animations: the sheet's frame grid, the frame clock with its hold, and the draw of the
// shown frame as one quad of the animation manager's batch.
#include "game/scene/CBitStripAnimation.h"

#include <cmath>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "game/scene/CAnimManager.h"
#include "game/scene/MapEffectServices.h"
#include "platform/d3d9/D3DXTexture.h"

namespace {

// The image header of a named file: the resource index's path when it has one, else the name.
HRESULT ReadImageSize(const std::string& name, uint32_t* width, uint32_t* height)
{
    std::string path = ResolveResourcePath(name.c_str());
    if (path.empty()) path = name;
    D3DXIMAGE_INFO info{};
    const HRESULT hr = D3DXGetImageInfoFromFileA(path.c_str(), &info);
    if (FAILED(hr)) return hr;
    *width = info.Width;
    *height = info.Height;
    return S_OK;
}

std::string WithExtension(const std::string& file, const char* extension)
{
    // A dot counts only after the last slash: "maps/sheet.png" becomes "maps/sheet.VLTex", while
    // "maps.v2/sheet" keeps its folder and becomes "maps.v2/sheet.VLTex".
    const size_t dot = file.find_last_of('.');
    const size_t slash = file.find_last_of("/\\");
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? file.substr(0, dot) : file) + extension;
}

} // namespace

CBitStripAnimation::CBitStripAnimation(float quadWidth, float quadHeight, uint32_t frameCount, uint32_t framesPerSecond,
                                       int32_t holdMs, uint32_t finalFrame)
    : m_frameCount(frameCount), m_framesPerSecond(framesPerSecond), m_quadWidth(quadWidth), m_quadHeight(quadHeight),
      m_holdTime(holdMs), m_finalFrame(finalFrame)
{
}

CBitStripAnimation::~CBitStripAnimation() { ReleaseTextures(); }

// Comes before Load, which fetches the files named here; Update and Render then run for each drawn
// frame.
HRESULT CBitStripAnimation::SetFrames(const std::vector<std::string>& files, uint32_t frameWidth, uint32_t frameHeight)
{
    if (files.empty()) return E_INVALIDARG;
    m_files = files;
    m_frameWidth = frameWidth;
    m_frameHeight = frameHeight;
    uint32_t width = 0, height = 0;
    // Only the first file is measured, so the other sheets must share its grid. Its .VLTex form is
    // tried before the name as given.
    HRESULT hr = ReadImageSize(WithExtension(files[0], ".VLTex"), &width, &height);
    if (FAILED(hr)) hr = ReadImageSize(files[0], &width, &height);
    if (FAILED(hr)) {
        ConsoleDebugMessage("file: %s", files[0].c_str());
        return hr;
    }
    // Sheets can come from mods: a frame the sheet cannot hold would divide by zero below.
    if (frameWidth == 0 || frameHeight == 0 || frameWidth > width || frameHeight > height) return E_INVALIDARG;
    m_sheetWidth = width;
    m_sheetHeight = height;
    // A 512x256 sheet with 128x128 frames gives 4 columns and 2 rows, with steps of 0.25 and 0.5.
    // The steps split the whole sheet, so the frame size should divide it evenly for the cuts to
    // fall on the frame edges.
    m_columns = width / frameWidth;
    m_rows = height / frameHeight;
    m_uStep = 1.0f / static_cast<float>(m_columns);
    m_vStep = 1.0f / static_cast<float>(m_rows);
    return S_OK;
}

HRESULT CBitStripAnimation::Load()
{
    // Lets Load run again without losing the references it took before.
    ReleaseTextures();
    HRESULT result = S_OK;
    CResourceManager* resources = AcquireResourceManager();
    // One entry per file, left null on a failed load, so that sheet numbers keep matching file
    // numbers. The loop goes on after a failure and the caller still gets E_FAIL.
    m_textures.assign(m_files.size(), nullptr);
    for (size_t i = 0; i < m_files.size(); ++i) {
        // One level: a smaller level would blend neighbouring frames.
        if (resources) m_textures[i] = resources->GetTexture(m_files[i].c_str(), true, true, true, 1);
        if (!m_textures[i]) {
            DebugMessage("CBitStripAnimation: GetTexture failed. %s", m_files[i].c_str());
            ConsoleDebugMessage("CBitStripAnimation: GetTexture failed. %s", m_files[i].c_str());
            result = E_FAIL;
        }
    }
    if (resources) ReleaseResourceManager();
    // A rate of zero would divide by zero; each frame then lasts a minute. Otherwise 12 frames per
    // second gives 83 ms, the fraction being cut off.
    if (m_framesPerSecond <= 0.00001f)
        m_frameTime = 60000;
    else
        m_frameTime = static_cast<uint32_t>(1.0f / static_cast<float>(m_framesPerSecond) * 1000.0f);
    m_countdown = m_frameTime;
    return result;
}

HRESULT CBitStripAnimation::ReleaseTextures()
{
    for (CTextureWrapper*& texture : m_textures)
        if (texture) texture->Release();
    m_textures.clear();
    return S_OK;
}

HRESULT CBitStripAnimation::Update(uint32_t elapsedMs)
{
    // With 83 ms per frame and calls of 30 ms the countdown goes 83, 53, 23, and the next call
    // moves on a frame. A call advances by one frame at most, and the time left over is not
    // carried into the new countdown.
    if (m_countdown >= elapsedMs) {
        m_countdown -= elapsedMs;
        return S_OK;
    }
    m_countdown = m_frameTime;
    const uint32_t next = m_currentFrame + 1;
    // The last frame stays current while hold time remains. The hold is charged here, on calls
    // where the countdown has run out; once it is used up the frame number moves to m_frameCount,
    // which IsFinished looks for.
    if (next >= m_frameCount) {
        m_holdTime -= static_cast<int32_t>(elapsedMs);
        m_reachedEnd = true;
        if (m_holdTime > 0) return S_OK;
    }
    m_currentFrame = next;
    return S_OK;
}

bool CBitStripAnimation::IsFinished()
{
    // With 8 frames, 7 is the last one and 8 means past the end. The hold test matters for a count
    // of zero, where the first half is true from the start.
    return m_currentFrame >= m_frameCount && m_holdTime <= 0;
}

HRESULT CBitStripAnimation::Render()
{
    if (IsFinished()) return S_OK;
    CAnimManager* manager = GetAnimManager();
    IMapIconRenderer* renderer = GetMapIconRenderer();
    // A grid without columns or rows would divide by zero in the frame arithmetic below.
    if (!manager || !renderer || m_columns == 0 || m_rows == 0) return E_FAIL;
    const uint32_t frame = GetShownFrame();
    const uint32_t perSheet = m_columns * m_rows;
    const uint32_t sheet = frame / perSheet;
    // A frame past the loaded sheets (a large number, a short mod sheet) has no picture.
    if (sheet >= m_textures.size() || !m_textures[sheet] || !m_textures[sheet]->IsLoaded()) return S_OK;
    // On a 4 by 2 grid frame 13 lies on sheet 1 at place 5, so column 1, row 1. The column can
    // come from the full frame number because a sheet holds whole rows.
    const uint32_t within = frame % perSheet;
    const uint32_t column = frame % m_columns;
    const uint32_t row = within / m_columns;
    renderer->SetParameter(0, IMapIconRenderer::kTexture, m_textures[sheet]);

    BX::CQuadEngine* quads = manager->GetQuadEngine();
    const D3DXVECTOR3 facing = manager->GetFacing();
    const GFXVector3 direction{facing.x, facing.y, facing.z};
    quads->SetOrientation(&direction, BX::CQuadEngine::kDepthFirst);
    const float s = renderer->GetIconScale();
    const GFXVector3 centre{m_position.x, m_position.y, m_position.z - (m_heightOffset * s + m_quadHeight * 0.5f)};
    float opacity = m_alpha * 255.0f;
    // Written as a negated test so that NaN also becomes 0; converting NaN or a negative float to
    // unsigned is undefined.
    if (!(opacity > 0.0f)) opacity = 0.0f;
    if (opacity > 255.0f) opacity = 255.0f;
    // The alpha goes in the top byte over white: 0.5 gives 127, so 0x7FFFFFFF.
    const uint32_t colour = (static_cast<uint32_t>(opacity) << 24) | 0x00FFFFFFu;
    const float u = m_uStep * static_cast<float>(column), v = m_vStep * static_cast<float>(row);
    // The height is passed before the width.
    quads->AddQuad(centre, s * m_scale.y * m_quadHeight, s * m_scale.x * m_quadWidth, colour, 0.0f, u, v, u + m_uStep,
                   v + m_vStep);
    // The batch is set up for one quad and the next animation may bind another sheet, so each quad
    // is ended on its own.
    return quads->End() ? S_OK : E_FAIL;
}
