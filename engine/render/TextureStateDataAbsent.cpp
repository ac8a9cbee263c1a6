// Until the window toolkit builds its per-state texture data and window nodes, a state's image
// is loaded through the resource manager and covered by one stretched tile, and a node only
// keeps what it is given.
#include <cstring>
#include <strings.h>

#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CMWinNode.h"
#include "engine/ui/CTextureStateData.h"

// Keeps the texture, key and colour of one state and turns the colour and a rectangle into
// drawable geometry. SetImage or SetTextureWrapper supplies the texture, and Build writes a
// coloured quad into a vertex and an index buffer taken from the resource manager. CMWinNode is
// the receiving end: it stores a texture, a buffer pair and a count handed to it. Both classes
// hold counted references, so a setter gives up the old object when it takes a new one, and the
// destructors release what is left.
CTextureStateData::CTextureStateData() = default;

CTextureStateData::~CTextureStateData()
{
    if (m_texture) m_texture->Release();
}

void CTextureStateData::SetKey(const char* key) { m_key = key ? key : ""; }

void CTextureStateData::SetColour(float red, float green, float blue, float alpha)
{
    m_colour[0] = red;
    m_colour[1] = green;
    m_colour[2] = blue;
    m_colour[3] = alpha;
}

// Passes the stored alpha back in, so a fade set earlier survives a change of tint.
void CTextureStateData::SetRGB(float red, float green, float blue) { SetColour(red, green, blue, m_colour[3]); }

uint32_t CTextureStateData::GetColour() const
{
    auto byte = [](float f) { return static_cast<uint32_t>((f < 0 ? 0 : f > 1 ? 1 : f) * 255.0f + 0.5f); };
    return (byte(m_colour[3]) << 24) | (byte(m_colour[0]) << 16) | (byte(m_colour[1]) << 8) | byte(m_colour[2]);
}

HRESULT CTextureStateData::SetImage(const char* name, const char* pack)
{
    if (!name || !*name) return E_FAIL;
    m_image = name;
    CResourceManager* resources = GetResourceManager();
    if (!resources) return E_FAIL;
    CTextureWrapper* texture = (pack && *pack) ? resources->GetTextureFromPack(name, pack, true, true)
                                               : resources->GetTexture(name, true, true, true, 1);
    if (!texture) return E_FAIL;
    // The old texture goes only once the new one has arrived, so a failed load leaves the previous
    // picture in place. The reference that came with the lookup is kept as this object's own,
    // hence no AddRef here, unlike SetTextureWrapper.
    if (m_texture) m_texture->Release();
    m_texture = texture;
    return S_OK;
}

bool CTextureStateData::IsImageName(const char* name) const { return name && strcasecmp(name, m_image.c_str()) == 0; }

HRESULT CTextureStateData::SetTextureWrapper(CTextureWrapper* texture)
{
    if (!texture) return E_FAIL;
    // The new reference is taken before the old one is dropped. With the same texture passed in
    // again, the reverse order could destroy it in between.
    texture->AddRef();
    if (m_texture) m_texture->Release();
    m_texture = texture;
    m_image = texture->GetPath();
    return S_OK;
}

// The caller gets its own reference and must release it; the result is null while no texture is
// set.
CTextureWrapper* CTextureStateData::GetTextureWrapper()
{
    if (m_texture) m_texture->AddRef();
    return m_texture;
}

// Returns the number of tiles written: 1 for the stretched quad, 0 if a buffer is missing, not
// loaded or cannot be mapped. Buffers the caller already has are refilled; null ones are fetched
// and left in the caller's pointers, even when the result is 0.
int32_t CTextureStateData::Build(const RECT& rect, const int32_t*, float, int32_t, CVertexBufferWrapper** vertices,
                                 CIndexBufferWrapper** indices)
{
    CResourceManager* resources = GetResourceManager();
    if (!resources || !vertices || !indices) return 0;
    // The key names the buffers: "ok" asks for "ok_tiles_vb" and "ok_tiles_ib". States with equal
    // keys therefore ask for the same names.
    const std::string base = m_key + "_tiles";
    // Room for four vertices of 40 bytes, 160 in all; the index buffer below takes six 16-bit
    // indices, 12 bytes.
    if (!*vertices) *vertices = resources->GetVertexBuffer((base + "_vb").c_str(), 4 * 40, 2, 0, true, false);
    if (!*indices) *indices = resources->GetIndexBuffer((base + "_ib").c_str(), 6 * 2, false, 2, 0, true, false);
    if (!*vertices || !*indices || !(*vertices)->IsLoaded() || !(*indices)->IsLoaded()) return 0;
    const float l = float(rect.left), t = float(rect.top), r = float(rect.right), b = float(rect.bottom);
    TextureTileVertex quad[4];
    // Position then texture coordinate, in the order top left, top right, bottom left, bottom
    // right. The texture runs from 0 to 1 across the whole rectangle, which is what stretches it.
    const float corners[4][4] = {{l, t, 0, 0}, {r, t, 1, 0}, {l, b, 0, 1}, {r, b, 1, 1}};
    for (int i = 0; i < 4; ++i)
        SetTileVertex(&quad[i], corners[i][0], corners[i][1], 0, 1, m_colour[0], m_colour[1], m_colour[2], m_colour[3],
                      corners[i][2], corners[i][3]);
    // Two triangles sharing the diagonal from corner 1 to corner 2; both run in the same winding
    // direction, so culling treats them alike.
    const uint16_t order[6] = {0, 1, 2, 2, 1, 3};
    int32_t count = 0;
    IGFXBuffer* vb = (*vertices)->GetBuffer(true);
    IGFXBuffer* ib = (*indices)->GetBuffer(true);
    void* data = nullptr;
    if (vb && ib && SUCCEEDED(vb->Map(3, &data, true)) && data) {
        std::memcpy(data, quad, sizeof(quad));
        vb->Unmap();
        (*vertices)->SetVertexCount(4);
        if (SUCCEEDED(ib->Map(3, &data, true)) && data) {
            std::memcpy(data, order, sizeof(order));
            ib->Unmap();
            (*indices)->SetIndexCount(6);
            // Set only after both copies, so a count of 1 means vertices and indices are both
            // filled.
            count = 1;
        }
    }
    // GetBuffer handed out references, which are returned on success and failure alike.
    if (vb) vb->Release();
    if (ib) ib->Release();
    return count;
}

void CMWinNode::SetTexture(CTextureWrapper* texture)
{
    if (texture) texture->AddRef();
    if (m_texture) m_texture->Release();
    m_texture = texture;
}

void CMWinNode::SetTiles(CVertexBufferWrapper* vertices, CIndexBufferWrapper* indices, int32_t count)
{
    // As in SetTexture, new references come first, so passing the buffers already held does not
    // destroy them.
    if (vertices) vertices->AddRef();
    if (indices) indices->AddRef();
    if (m_vertices) m_vertices->Release();
    if (m_indices) m_indices->Release();
    m_vertices = vertices;
    m_indices = indices;
    m_count = count;
}

// Null arguments make the setters release without storing anything new, so a second call, such as
// the destructor's, finds nothing to release.
void CMWinNode::DropDrawing()
{
    SetTexture(nullptr);
    SetTiles(nullptr, nullptr, 0);
}

CMWinNode::~CMWinNode() { DropDrawing(); }
