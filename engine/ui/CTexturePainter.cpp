// The texture painter: per-state images, tints, tiles and the once-a-frame update task.
#include "engine/ui/CTexturePainter.h"

#include <cstdio>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/ui/CCreateTextureTilesTask.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/PixelFormatUtility.h"
#include "engine/render/ResourceTasks.h"
#include "engine/ui/CMWinNode.h"
#include "engine/ui/CTextureStateData.h"
#include "engine/ui/UiObjectRecord.h"

namespace {

// Takes an ARGB colour apart into parts from 0 to 1. 0x80FF0000 gives red 1, green and blue 0 and
// alpha 128 / 255, about 0.502.
void Split(uint32_t argb, float* r, float* g, float* b, float* a)
{
    *r = float((argb >> 16) & 0xFF) / 255.0f;
    *g = float((argb >> 8) & 0xFF) / 255.0f;
    *b = float(argb & 0xFF) / 255.0f;
    *a = float(argb >> 24) / 255.0f;
}

} // namespace

// Takes the painter's lock only while a render-thread task may use the painter. The count can
// only rise on the main thread, so a main-thread call that reads 0 cannot meet a render-thread
// call; the render thread's own calls always read at least 1 (their task is registered).
class CTexturePainter::SharedGuard {
public:
    // The lock is recursive because guarded methods call each other, as SetDrawRect does with
    // Rebuild; each makes a guard of its own.
    explicit SharedGuard(const CTexturePainter* painter)
    {
        if (painter->m_renderThreadUsers.load(std::memory_order_acquire) > 0)
            m_hold = std::unique_lock<std::recursive_mutex>(painter->m_lock);
    }

private:
    // Stays empty when the count was 0, and then its destructor unlocks nothing.
    std::unique_lock<std::recursive_mutex> m_hold;
};

CTexturePainter::CTexturePainter()
{
    // Render-thread tasks hold references to the painter.
    SetThreadSafe(1);
    Reset();
}

CTexturePainter::~CTexturePainter()
{
    ReleaseStates();
    ReleaseTiles();
}

void CTexturePainter::Reset()
{
    SharedGuard guard(this);
    m_rect = RECT{};
    m_stateMask = 0;
    ReleaseStates();
    ReleaseTiles();
    InitDefaultMaterial(&m_material);
    m_state = 1;
    m_colour = 0xFFFFFFFFu;
    for (int i = 0; i < 8; ++i) m_layout.values[i] = 0;
    m_colourChanged = m_alphaChanged = m_moved = m_creationPending = m_buildInFlight = false;
    m_moveX = m_moveY = 0;
}

// Drops the images and tiles but keeps the rectangle, layout, state and colour, so a picture
// created next takes the same place.
HRESULT CTexturePainter::ReleaseAll()
{
    SharedGuard guard(this);
    ReleaseStates();
    ReleaseTiles();
    return S_OK;
}

void CTexturePainter::ReleaseStates()
{
    // Gives back the one reference taken when the state was made.
    for (auto& [state, data] : m_states) data->Release();
    m_states.clear();
}

void CTexturePainter::ReleaseTiles()
{
    if (m_tileVertices) m_tileVertices->Release();
    if (m_tileIndices) m_tileIndices->Release();
    // Nulled because other methods read a null vertex buffer as having no tiles.
    m_tileVertices = nullptr;
    m_tileIndices = nullptr;
    m_tileCount = 0;
}

// Fresh tiles lie at the current rectangle: a move gathered for the old ones no longer applies.
void CTexturePainter::ForgetMove()
{
    m_moved = false;
    m_moveX = m_moveY = 0;
}

// Packs the layout into the number that Build expects. Values 4 and 5 take precedence over 6 and
// 7, and a rotation adds 8: with only value 6 set and a rotation of 0.5 the result is 4 + 8 = 12.
int32_t CTexturePainter::TileMode() const
{
    int32_t mode = 0;
    if (m_layout.values[4] != 0 || m_layout.values[5] != 0) mode = 2;
    else if (m_layout.values[6] != 0 || m_layout.values[7] != 0) mode = 4;
    if (m_layout.rotation > 0.0f) mode += 8;
    return mode;
}

CTextureStateData* CTexturePainter::FindState(uint32_t state) const
{
    auto found = m_states.find(state);
    return found == m_states.end() ? nullptr : found->second;
}

// Builds the one set of tiles that the states share, at the current rectangle. The in-flight mark
// stays up until UpdateNode finds the vertices loaded; meanwhile CreateStateTexture starts no
// tiles for states other than 1.
int32_t CTexturePainter::BuildFrom(CTextureStateData* data)
{
    m_buildInFlight = true;
    m_tileCount = data->Build(m_rect, m_layout.values, m_layout.rotation, TileMode(), &m_tileVertices, &m_tileIndices);
    ForgetMove();
    return m_tileCount;
}

// Only stored; tiles already built keep the old layout until something builds them again.
void CTexturePainter::SetImageLayout(const ImageLayout& layout)
{
    SharedGuard guard(this);
    m_layout = layout;
}

int32_t CTexturePainter::GetTileCount() const
{
    SharedGuard guard(this);
    return m_tileCount;
}

CVertexBufferWrapper* CTexturePainter::GetTileVertices() const
{
    SharedGuard guard(this);
    // Handed out without a reference of its own, so it lasts only as long as the painter keeps
    // these tiles.
    return m_tileVertices;
}

bool CTexturePainter::IsTileCreationPending() const
{
    SharedGuard guard(this);
    return m_creationPending;
}

bool CTexturePainter::IsMoved() const
{
    SharedGuard guard(this);
    return m_moved;
}

POINT CTexturePainter::GetAccumulatedMove() const
{
    SharedGuard guard(this);
    return {m_moveX, m_moveY};
}

std::string CTexturePainter::ResolveImageName(const char* name)
{
    if (!name) return {};
    // With a pack name set, the image name is passed on unchanged, together with the pack.
    // Otherwise it is looked up as a resource path, and a name that cannot be resolved still goes
    // to LoadTexture as given.
    if (!m_packName.empty()) return name;
    const std::string path = ResolveResourcePath(name);
    if (path.empty()) return name;
    m_resolvedName = path;
    return m_resolvedName;
}

void CTexturePainter::CreateStateTextures(const UiObjectRecord* record, uint32_t* mask)
{
    SharedGuard guard(this);
    if (!record) return;
    // Starts from the caller's bits, so bits already set remain set.
    uint32_t bits = mask ? *mask : 0;
    // White with the state's opacity in the alpha byte.
    auto white = [](int32_t alpha) { return ((static_cast<uint32_t>(alpha) & 0xFFu) << 24) | 0x00FFFFFFu; };
    for (uint32_t state = 1; state <= 4; ++state) {
        const std::string& name = record->GetStateImagePath(state);
        const int32_t alpha = record->GetStateAlphaValue(state);
        if (name.empty() || alpha == 0) continue;
        // States 1 to 4 take bits 0 to 3: state 3 sets 4. A state with no image or an opacity of 0
        // is left out above and sets none.
        bits |= 1u << (state - 1);
        CreateStateTexture(name.c_str(), state, white(alpha));
    }
    for (const auto& [state, name] : record->images) {
        if (state < 6 || name.empty()) continue;
        // States from 6 up share this one bit, so the mask tells that there is one but not which.
        bits |= 0x10u;
        CreateStateTexture(name.c_str(), state, white(record->GetStateAlphaValue(state)));
    }
    if (mask) *mask = bits;
    m_stateMask = bits;
}

// Makes or finds the state, tints it, loads its image and sees that tiles follow. An empty name
// counts as success and creates no state. Tiles are built at once if the texture is loaded,
// otherwise left to a task.
HRESULT CTexturePainter::CreateStateTexture(const char* imageName, uint32_t state, uint32_t colour)
{
    SharedGuard guard(this);
    const std::string name = ResolveImageName(imageName);
    if (name.empty()) return S_OK;
    CTextureStateData* data = FindState(state);
    if (!data) {
        data = new CTextureStateData;
        char key[300];
        std::snprintf(key, sizeof(key), "%s_state_%lu", m_name.c_str(), static_cast<unsigned long>(state));
        data->SetName(key);
        // The map's reference, released by ReleaseStates.
        data->AddRef();
        data->SetStateNumber(state);
        m_states[state] = data;
    }
    // 0 means that the state keeps its colour. Opaque black, 0xFF000000, is not 0 and is applied.
    if (colour != 0) {
        float r, g, b, a;
        Split(colour, &r, &g, &b, &a);
        data->SetColor(r, g, b, a);
    }
    const HRESULT hr = data->LoadTexture(name.c_str(), m_packName.c_str());
    CTextureWrapper* texture = data->GetTexture();
    // State 1 sets the tiles anew each time. Another state supplies them only when there are none
    // and none are on the way, since all states are drawn with the same tiles.
    if (state == 1 || (!m_tileVertices && !m_creationPending && !m_buildInFlight)) {
        if (texture && texture->IsLoaded()) {
            BuildFrom(data);
        } else if (!m_creationPending) {
            // Raised before the task is queued, so further images arriving meanwhile queue no
            // second one. BuildState lowers it once tiles exist.
            m_creationPending = true;
            auto* task = new CCreateTextureTilesTask(this, state);
            // Held across the queueing and given back after it, so the task cannot go away while
            // this method uses it.
            task->AddRef();
            if (CDrawManager* manager = GetDrawManager()) manager->QueueTask(task);
            task->Release();
        }
    }
    if (texture) texture->Release();
    return hr;
}

int32_t CTexturePainter::SetStateTextureWrapper(CTextureWrapper* texture, uint32_t state, uint32_t colour)
{
    SharedGuard guard(this);
    if (!texture) return 0;
    CTextureStateData* data = FindState(state);
    if (!data) {
        data = new CTextureStateData;
        char key[300];
        std::snprintf(key, sizeof(key), "%s_state_%lu", m_name.c_str(), static_cast<unsigned long>(state));
        data->SetName(key);
        data->AddRef();
        data->SetStateNumber(state);
        m_states[state] = data;
    }
    if (colour != 0) {
        float r, g, b, a;
        Split(colour, &r, &g, &b, &a);
        data->SetColor(r, g, b, a);
    }
    HRESULT hr = S_OK;
    // A texture with the same path is not set a second time.
    if (!data->HasTextureName(texture->GetPath().c_str())) hr = data->SetTexture(texture);
    // Returns the tile count when it builds, otherwise the result of SetTexture.
    if (state == 1 || !m_tileVertices) return BuildFrom(data);
    return hr;
}

// The number is kept even if that state has no image; UpdateNode then empties the node. The change
// marks go up only when the colour differs, which spares an update of the tiles between states of
// equal tint.
void CTexturePainter::SetState(uint32_t state)
{
    SharedGuard guard(this);
    m_state = state;
    if (CTextureStateData* data = FindState(state)) {
        const uint32_t colour = data->GetColorARGB();
        if (colour != m_colour) {
            m_colour = colour;
            m_colourChanged = m_alphaChanged = true;
        }
    }
}

CTextureWrapper* CTexturePainter::GetStateTexture(uint32_t state)
{
    SharedGuard guard(this);
    CTextureStateData* data = FindState(state);
    // Comes with a reference that the caller has to release, as the methods here do.
    return data ? data->GetTexture() : nullptr;
}

int CTexturePainter::IsOpaqueAt(POINT point)
{
    SharedGuard guard(this);
    // Without images, or with the alpha test off, the whole rectangle counts as solid. A current
    // state that has no image data does too, but one whose texture is missing does not.
    if (m_states.empty() || !m_alphaHitTest) return 1;
    CTextureStateData* data = FindState(m_state);
    if (!data) return 1;
    CTextureWrapper* texture = data->GetTexture();
    if (!texture) return 0;
    const int opaque = texture->IsOpaqueAt(point) ? 1 : 0;
    texture->Release();
    return opaque;
}

void CTexturePainter::SetCurrentStateColour(uint32_t colour)
{
    SharedGuard guard(this);
    if (CTextureStateData* data = FindState(m_state)) {
        float r, g, b, a;
        Split(colour, &r, &g, &b, &a);
        data->SetColor(r, g, b, a);
    }
}

void CTexturePainter::SetStateRGB(uint8_t red, uint8_t green, uint8_t blue, uint32_t state)
{
    SharedGuard guard(this);
    if (CTextureStateData* data = FindState(state)) data->SetColorRGB(red / 255.0f, green / 255.0f, blue / 255.0f);
}

void CTexturePainter::SetColourRGB(uint8_t red, uint8_t green, uint8_t blue)
{
    SharedGuard guard(this);
    for (auto& [state, data] : m_states) data->SetColorRGB(red / 255.0f, green / 255.0f, blue / 255.0f);
    m_colour = 0xFF000000u | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
    // The alpha mark is not raised: each state keeps its own opacity, and UpdateNode reads the
    // state's colour again, replacing the 0xFF put into m_colour here.
    m_colourChanged = true;
}

void CTexturePainter::SetColourRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    SharedGuard guard(this);
    for (auto& [state, data] : m_states) data->SetColor(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
    // Packed as ARGB: red 255, green 128, blue 0 and alpha 64 make 0x40FF8000.
    m_colour = (uint32_t{alpha} << 24) | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
    m_colourChanged = m_alphaChanged = true;
}

void CTexturePainter::SetColour(uint32_t colour, bool rgbOnly)
{
    // Each cast keeps the lowest byte after the shift: 0x80FF4020 splits into red 0xFF, green
    // 0x40, blue 0x20 and alpha 0x80.
    const auto r = uint8_t(colour >> 16), g = uint8_t(colour >> 8), b = uint8_t(colour), a = uint8_t(colour >> 24);
    if (rgbOnly) SetColourRGB(r, g, b);
    else SetColourRGBA(r, g, b, a);
}

void CTexturePainter::SetCurrentStateAlpha(uint8_t alpha)
{
    SharedGuard guard(this);
    if (CTextureStateData* data = FindState(m_state)) {
        // The state has no call here for alpha alone, so its red, green and blue are read back and
        // written again with the new opacity.
        const uint32_t c = data->GetColorARGB();
        data->SetColor(float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f,
                        alpha / 255.0f);
    }
    m_colourChanged = m_alphaChanged = true;
}

HRESULT CTexturePainter::SetDrawRect(const RECT& rect)
{
    SharedGuard guard(this);
    const bool filled = m_tileVertices && m_tileVertices->GetVertexCount() > 0;
    // Refused while the first tiles are still to come; CSetDrawCoordinatesTask relies on this
    // failure to try again.
    if (!filled && m_creationPending) return E_FAIL;
    if (rect.left == m_rect.left && rect.top == m_rect.top && rect.right == m_rect.right &&
        rect.bottom == m_rect.bottom)
        return S_OK;
    if (rect.right - rect.left == m_rect.right - m_rect.left && rect.bottom - rect.top == m_rect.bottom - m_rect.top) {
        // Same size, so the existing tiles are shifted, not rebuilt. Moves add up until UpdateNode
        // sends them: 5 and then 3 to the right become one offset of 8. The new rectangle is
        // stored each time, so the next difference starts from it.
        m_moveX += rect.left - m_rect.left;
        m_moveY += rect.top - m_rect.top;
        m_moved = true;
        m_rect = rect;
        return S_OK;
    }
    // Stored before the rebuild, which lays the tiles out from m_rect.
    m_rect = rect;
    Rebuild();
    return S_OK;
}

HRESULT CTexturePainter::BuildState(uint32_t state)
{
    SharedGuard guard(this);
    CTextureStateData* data = FindState(state);
    if (!data) return E_FAIL;
    CTextureWrapper* texture = data->GetTexture();
    HRESULT hr = E_FAIL;
    if (texture && texture->IsLoaded()) {
        if (BuildFrom(data) != 0) {
            hr = S_OK;
            // Lowered only when tiles were really made. With the texture not loaded or a count of
            // 0 the mark stays and the failure tells the caller to try later.
            m_creationPending = false;
        }
    }
    if (texture) texture->Release();
    return hr;
}

void CTexturePainter::Rebuild()
{
    SharedGuard guard(this);
    if (m_states.empty()) return;
    // State 1 is the preferred source of the shared tiles; without it the first one in the map
    // serves.
    CTextureStateData* data = FindState(1);
    if (!data) data = m_states.begin()->second;
    if (!data) return;
    ReleaseTiles();
    ForgetMove();
    CTextureWrapper* texture = data->GetTexture();
    if (texture) {
        BuildFrom(data);
        texture->Release();
    } else {
        m_creationPending = true;
    }
}

// Brings the node up to date with the current state: pending moves and tints go to a render task,
// then the node gets the texture, tiles and count. It fails as long as the texture or tiles are
// not ready, though the node is still given what there is.
HRESULT CTexturePainter::UpdateNode(CMWinNode* node)
{
    SharedGuard guard(this);
    if (!node) return E_FAIL;
    if (m_tileVertices && m_tileVertices->IsLoaded()) m_buildInFlight = false;
    CTextureStateData* data = FindState(m_state);
    if (!data) {
        // A state without an image shows nothing, and that counts as success.
        node->ReleaseQuad();
        return S_OK;
    }
    HRESULT result = S_OK;
    m_colour = data->GetColorARGB();
    const bool tilesReady = m_tileVertices && m_tileVertices->IsLoaded() && m_tileVertices->GetVertexCount() > 0;
    if (m_moved || m_colourChanged || m_alphaChanged) {
        if (!tilesReady) {
            // The marks and the gathered move stay up, so the change is not lost and goes out in a
            // later call.
            result = E_FAIL;
        } else {
            auto* task = new (std::nothrow) CUpdateTextureTilesTask(m_tileVertices);
            if (!task) {
                DebugMessage("ERROR: UpdateNode FAILED to allocate new update texture tiles task - OUT OF MEMORY");
                return E_FAIL;
            }
            task->AddRef();
            if (m_moved) {
                task->SetOffset(float(m_moveX), float(m_moveY));
                // The offset is relative to where the tiles are, so a move once handed over must
                // not be sent again.
                m_moveX = m_moveY = 0;
            }
            if (m_colourChanged) {
                float r, g, b, a;
                Split(m_colour, &r, &g, &b, &a);
                task->SetColors(r, g, b, a, m_alphaChanged);
            }
            if (CDrawManager* manager = GetDrawManager()) manager->QueueTask(task);
            task->Release();
            m_moved = m_colourChanged = m_alphaChanged = false;
        }
    }
    CTextureWrapper* texture = data->GetTexture();
    if (!texture || !texture->IsLoaded()) result = E_FAIL;
    node->SetQuadTexture(texture);
    if (texture) texture->Release();
    node->SetQuad(m_tileVertices, m_tileIndices);
    node->SetPrimitiveCount(m_tileCount);
    if (!tilesReady || m_tileCount == 0) result = E_FAIL;
    return result;
}

// Builds tiles for one state into the caller's buffers and leaves the painter's own tiles alone. A
// node, if given, is emptied first, so it holds no old quad when the state does not exist.
int32_t CTexturePainter::BuildStateTiles(const RECT& rect, CVertexBufferWrapper** vertices,
                                         CIndexBufferWrapper** indices, bool absolute, uint32_t state, bool extra,
                                         CMWinNode* node)
{
    SharedGuard guard(this);
    if (node) node->ReleaseQuad();
    CTextureStateData* data = FindState(state);
    if (!data) return 0;
    // Bit 8 is taken out to match the rotation of 0 passed below: mode 12 becomes 4, and with
    // extra set 4 + 0x60 = 100.
    int32_t mode = TileMode() & ~8;
    if (extra) mode += 0x60;
    RECT r = rect;
    // A relative rectangle is measured from the painter's top left corner: {10, 10, 30, 20} with
    // the corner at 100, 50 becomes {110, 60, 130, 70}.
    if (!absolute) {
        r.left += m_rect.left;
        r.right += m_rect.left;
        r.top += m_rect.top;
        r.bottom += m_rect.top;
    }
    const int32_t count = data->Build(r, m_layout.values, 0.0f, mode, vertices, indices);
    if (node) {
        CTextureWrapper* texture = data->GetTexture();
        node->SetQuadTexture(texture);
        if (texture) texture->Release();
        node->SetQuad(vertices ? *vertices : nullptr, indices ? *indices : nullptr);
        node->SetPrimitiveCount(count);
    }
    return count;
}
