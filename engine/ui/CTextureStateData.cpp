// A state picture's geometry: spans per axis for the style, one quad per cell, one strip with
// degenerate joins, filled into resource-manager buffers by render tasks.
#include "engine/ui/CTextureStateData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/ResourceTasks.h"
#include "engine/render/TextureTileVertex.h"

namespace {

// Atomic, so objects constructed at the same time on different threads still get different
// numbers; the constructor adds 1, so the first object is number 1.
std::atomic<uint32_t> g_nextNumber{0};

// Build compares the angle with this value exactly, to treat one full turn as no rotation.
constexpr float kTwoPi = 6.28318530717958647692f;
// A strip of 16-bit indices reaches at most this many cells.
constexpr size_t kMaxCells = 65536 / 4;

// The near border, n middle pieces (the last one cut, its far coordinate shortened in
// proportion) and the far border along one axis.
void RepeatSpans(float from, float to, float piece, float t0, float t1, std::vector<CTextureStateData::Span>* out)
{
    // A piece of zero or negative width would never move p towards the far end.
    if (piece <= 0.0f) return;
    // The size limit ends the loop for a tiny piece in a huge rectangle. It lets the list grow
    // just past kMaxCells, so that MakeGeometry sees too many cells and refuses the strip instead
    // of drawing part of it.
    for (float p = from; p < to && out->size() <= kMaxCells; p += piece) {
        const float length = std::min(piece, to - p);
        // From 10 to 100 with a piece of 40 the spans are 10-50, 50-90 and 90-100; the last has
        // length 10, so it shows only the first quarter of the t0 to t1 range.
        out->push_back({p, p + length, t0, t0 + (t1 - t0) * (length / piece)});
    }
}

// One direction of the picture, so that the same span code serves x and y. Insets and picture are
// in image pixels, while texture is the divisor that turns pixels into coordinates.
struct Axis {
    float from, to;        // screen positions
    int32_t nearInset, farInset;
    float picture;         // the image's size in pixels
    float texture;         // the device texture's size in pixels
    float t0, t1;          // the image's range in texture coordinates
};

// For a 64 pixel image in a 128 pixel texture, insets of 8 and a window from 0 to 200, the spans
// are 0-8 (0 to 0.0625), 8-192 (0.0625 to 0.4375) and 192-200 (0.4375 to 0.5).
void FramedSpans(const Axis& a, std::vector<CTextureStateData::Span>* out)
{
    const float size = a.to - a.from;
    // A far inset of zero gives one stretched span whatever the near inset is; at the image's own
    // size borders would change nothing.
    if (a.farInset == 0 || size == a.picture) {
        out->push_back({a.from, a.to, a.t0, a.t1});
    } else if (size < a.picture) {
        // A window smaller than the image shows its near part unscaled: 40 pixels of a 128 pixel
        // texture end at 0.3125.
        out->push_back({a.from, a.to, a.t0, size / a.texture});
    } else {
        const float n = float(a.nearInset), f = float(a.farInset);
        out->push_back({a.from, a.from + n, a.t0, n / a.texture});
        out->push_back({a.from + n, a.to - f, n / a.texture, (a.picture - f) / a.texture});
        out->push_back({a.to - f, a.to, (a.picture - f) / a.texture, a.t1});
    }
}

// Works like FramedSpans, except that the middle repeats at its own size. With zero insets the
// border spans have no width, and MakeGeometry drops them.
void TiledSpans(const Axis& a, std::vector<CTextureStateData::Span>* out)
{
    const float size = a.to - a.from;
    const float n = float(a.nearInset), f = float(a.farInset);
    const float middle = a.picture - n - f;
    if (size == a.picture) {
        out->push_back({a.from, a.to, a.t0, a.t1});
    } else if (size < a.picture) {
        out->push_back({a.from, a.to, a.t0, size / a.texture});
    } else if (middle <= 0.0f) {
        // The insets use up the whole image and leave no middle to repeat, so the full image
        // repeats without borders.
        RepeatSpans(a.from, a.to, a.picture, a.t0, a.t1, out);
    } else {
        out->push_back({a.from, a.from + n, a.t0, n / a.texture});
        RepeatSpans(a.from + n, a.to - f, middle, n / a.texture, (a.picture - f) / a.texture, out);
        out->push_back({a.to - f, a.to, (a.picture - f) / a.texture, a.t1});
    }
}

}   // namespace

CTextureStateData::CTextureStateData() : m_number(g_nextNumber.fetch_add(1) + 1) {}

// Only the texture is owned here; the buffers made by Build belong to the caller's slots.
CTextureStateData::~CTextureStateData()
{
    if (m_texture) m_texture->Release();
}

// The object's name and number survive, so buffers built after a reset still get a key of their
// own.
void CTextureStateData::Reset()
{
    if (m_texture) m_texture->Release();
    m_texture = nullptr;
    std::fill(std::begin(m_color), std::end(m_color), 1.0f);
    m_rect = RECT{0, 0, 0, 0};
    std::fill(std::begin(m_insets), std::end(m_insets), 0);
    m_style = 0;
    m_angle = 0.0f;
}

void CTextureStateData::SetName(const char* base)
{
    // Room enough for the underscore, the ten digits a 32-bit number can need and the terminator.
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_%lu", static_cast<unsigned long>(m_number));
    m_name = std::string(base ? base : "") + suffix;
}

HRESULT CTextureStateData::LoadTexture(const char* fileName, const char* packName)
{
    if (!fileName || !*fileName || HasTextureName(fileName)) return S_OK;
    m_textureName = fileName;
    if (m_texture) m_texture->Release();
    m_texture = nullptr;
    CResourceManager* resources = GetResourceManager();
    if (!resources) return E_FAIL;
    // The resource manager's pointer is stored without AddRef: the reference it returns is the one
    // that the destructor, Reset or the next change of texture releases.
    m_texture = (packName && *packName) ? resources->GetTextureFromPack(fileName, packName, true, true)
                                        : resources->GetTexture(fileName, true, true, true, 1);
    return m_texture ? S_OK : E_FAIL;
}

HRESULT CTextureStateData::SetTexture(CTextureWrapper* texture)
{
    // AddRef comes before Release so that passing the texture already held cannot drop its last
    // reference in between.
    if (texture) texture->AddRef();
    if (m_texture) m_texture->Release();
    m_texture = texture;
    m_textureName = texture ? texture->GetPath() : std::string();
    return S_OK;
}

CTextureWrapper* CTextureStateData::GetTexture()
{
    if (m_texture) m_texture->AddRef();
    return m_texture;
}

bool CTextureStateData::HasTextureName(const char* name) const
{
    return name && strcasecmp(name, m_textureName.c_str()) == 0;
}

// Values are stored unclamped and go into the vertices that way; only GetColorARGB limits them to
// 0 to 1. Geometry already built keeps its old tint until it is made again.
void CTextureStateData::SetColor(float red, float green, float blue, float alpha)
{
    m_color[0] = red;
    m_color[1] = green;
    m_color[2] = blue;
    m_color[3] = alpha;
}

void CTextureStateData::SetColorRGB(float red, float green, float blue) { SetColor(red, green, blue, m_color[3]); }

uint32_t CTextureStateData::GetColorARGB() const
{
    auto byte = [](float f) {
        // Adding 0.5 rounds to the nearest byte, so 0.5 becomes 128; the colour 1, 0.5, 0 with
        // alpha 1 packs to 0xFFFF8000.
        return static_cast<uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return (byte(m_color[3]) << 24) | (byte(m_color[0]) << 16) | (byte(m_color[1]) << 8) | byte(m_color[2]);
}

bool CTextureStateData::CalcCoordinates(std::vector<Span>* xs, std::vector<Span>* ys)
{
    xs->clear();
    ys->clear();
    const float w = float(m_rect.right - m_rect.left), h = float(m_rect.bottom - m_rect.top);
    // Sizes are read once the texture has loaded (the render thread writes them before it says
    // so), or at once for a blank texture; until then the picture covers the rectangle once.
    const bool known = m_texture && (m_texture->IsLoaded() || m_texture->IsBlank());
    // Zero stands for a size not known yet, and it selects the single-span path below.
    const float W = known ? float(m_texture->GetImageWidth()) : 0.0f;
    const float H = known ? float(m_texture->GetImageHeight()) : 0.0f;
    // The device texture may be larger than the image: coordinates are in its units.
    float texW = known ? float(m_texture->GetWidth()) : 0.0f;
    float texH = known ? float(m_texture->GetHeight()) : 0.0f;
    // Falls back to the image size, then to 1, so that the divisions below never divide by zero.
    if (texW <= 0.0f) texW = W > 0.0f ? W : 1.0f;
    if (texH <= 0.0f) texH = H > 0.0f ? H : 1.0f;
    // The far edge of the image inside its texture: a 100 pixel image in a 128 pixel texture ends
    // at 0.78125, and anything beyond that is padding.
    const float u1 = W > 0.0f ? W / texW : 1.0f, v1 = H > 0.0f ? H / texH : 1.0f;
    // Insets are ordered left, top, right, bottom, so x takes entries 0 and 2, and y takes 1 and
    // 3.
    const Axis x{float(m_rect.left), float(m_rect.right), m_insets[0], m_insets[2], W, texW, 0.0f, u1};
    const Axis y{float(m_rect.top), float(m_rect.bottom), m_insets[1], m_insets[3], H, texH, 0.0f, v1};

    const bool unknownSize = W <= 0.0f || H <= 0.0f;
    // One cell is enough when Single is set, the size is unknown, the rectangle matches the image,
    // or a crop bit comes without Framed or Tiled.
    const bool single = (m_style & TextureStyle::Single) || unknownSize || (w == W && h == H) ||
                        (!(m_style & (TextureStyle::Framed | TextureStyle::Tiled)) &&
                         (m_style & (TextureStyle::CropX | TextureStyle::CropY)));
    if (single) {
        Span sx{x.from, x.to, 0.0f, u1}, sy{y.from, y.to, 0.0f, v1};
        // Cropping only ever shortens the range: a 30 pixel wide rectangle on a 100 pixel image in
        // a 128 pixel texture stops at 0.234375, while a wider rectangle still stretches the
        // image.
        if (!unknownSize && (m_style & TextureStyle::CropX) && w < W) sx.t1 = w / texW;
        if (!unknownSize && (m_style & TextureStyle::CropY) && h < H) sy.t1 = h / texH;
        xs->push_back(sx);
        ys->push_back(sy);
        return true;
    }
    // Tested before Tiled, so Framed wins when both bits are set.
    if (m_style & TextureStyle::Framed) {
        FramedSpans(x, xs);
        FramedSpans(y, ys);
        return true;
    }
    if (m_style & TextureStyle::Tiled) {
        TiledSpans(x, xs);
        TiledSpans(y, ys);
        return true;
    }
    // Reached when the size is known and differs from the rectangle, but no layout or crop bit is
    // set, for example with Mirrored alone.
    DebugMessage("CTextureStateData::CalcCoordinates - Unhandled type!");
    return false;
}

// Crosses every y span with every x span, row by row, and joins the cells into one strip. A return
// of 0 means nothing to draw, and both vectors are then empty.
int32_t CTextureStateData::MakeGeometry(std::vector<TextureTileVertex>* vertices, std::vector<uint16_t>* indices)
{
    vertices->clear();
    indices->clear();
    std::vector<Span> xs, ys;
    if (!CalcCoordinates(&xs, &ys)) return 0;
    // Cells are counted before any vertex is written, since the limit must hold before positions
    // are narrowed to 16-bit indices.
    size_t cells = 0;
    for (const Span& sy : ys)
        for (const Span& sx : xs)
            if (sx.p1 != sx.p0 && sy.p1 != sy.p0) ++cells;
    if (cells == 0) return 0;
    // At the limit of 16384 cells the last vertex is number 65535, the highest a 16-bit index can
    // name.
    if (cells > kMaxCells) {
        DebugMessage("CTextureStateData::Build - %s needs %zu cells, more than one strip holds", m_name.c_str(), cells);
        return 0;
    }
    const bool rotated = (m_style & TextureStyle::Rotated) != 0;
    const float c = std::cos(m_angle), s = std::sin(m_angle);
    vertices->reserve(cells * 4);
    indices->reserve(cells * 6);
    for (const Span& sy : ys) {
        for (const Span& sx : xs) {
            // Must skip the same cells as the count above, or the returned primitive count would
            // not match the indices.
            if (sx.p1 == sx.p0 || sy.p1 == sy.p0) continue;
            float uLeft = sx.t0, uRight = sx.t1;
            // Each cell flips in place; the cells themselves keep their order from left to right.
            if (m_style & TextureStyle::Mirrored) std::swap(uLeft, uRight);
            // Top left, top right, bottom left, bottom right: two triangles of a strip.
            const float corners[4][4] = {{sx.p0, sy.p0, uLeft, sy.t0},
                                         {sx.p1, sy.p0, uRight, sy.t0},
                                         {sx.p0, sy.p1, uLeft, sy.t1},
                                         {sx.p1, sy.p1, uRight, sy.t1}};
            // Rotation is about the centre of each cell, not of the whole rectangle.
            const float cx = (sx.p0 + sx.p1) * 0.5f, cy = (sy.p0 + sy.p1) * 0.5f;
            const auto first = static_cast<uint16_t>(vertices->size());
            if (!indices->empty()) {
                // Two cells give 0 1 2 3 3 4 4 5 6 7. The repeated indices make four triangles
                // without area, and because two are added per join, each cell starts at an even
                // position and keeps its winding.
                indices->push_back(indices->back());   // degenerate join to the next cell
                indices->push_back(first);
            }
            for (const auto& k : corners) {
                float px = k[0], py = k[1];
                if (rotated) {
                    const float dx = px - cx, dy = py - cy;
                    // With y growing downwards, a positive angle turns the cell clockwise on
                    // screen.
                    px = cx + dx * c - dy * s;
                    py = cy + dx * s + dy * c;
                }
                TextureTileVertex v;
                // Direct3D 9 puts pixel centres on whole coordinates, so the half pixel shift
                // lines texels up with pixels. It follows the rotation, so that it stays along the
                // screen axes.
                SetTileVertex(&v, px - 0.5f, py - 0.5f, 0.0f, 1.0f, m_color[0], m_color[1], m_color[2], m_color[3],
                              k[2], k[3]);
                indices->push_back(static_cast<uint16_t>(vertices->size()));
                vertices->push_back(v);
            }
        }
    }
    // n cells use 4n indices plus 2(n - 1) for the joins, and a strip draws two primitives fewer
    // than its indices: 2 for one cell, 14 for three.
    return static_cast<int32_t>(6 * cells - 4);
}

int32_t CTextureStateData::Build(const RECT& rect, const int32_t* insets, float angle, uint32_t style,
                                 CVertexBufferWrapper** vertices, CIndexBufferWrapper** indices)
{
    if (!m_texture) return 0;
    m_rect = rect;
    // The parameters are stored first because MakeGeometry and CalcCoordinates read them from the
    // members.
    m_style = style == 0 ? TextureStyle::Single : style;
    if (insets) {
        std::copy(insets, insets + 4, m_insets);
    } else {
        // Framed and Tiled need border widths, so without insets the picture falls back to one
        // stretched cell; the mirror and crop bits stay.
        m_style = (m_style & ~(TextureStyle::Framed | TextureStyle::Tiled)) | TextureStyle::Single;
        std::fill(std::begin(m_insets), std::end(m_insets), 0);
    }
    m_angle = angle;
    // The Rotated bit always follows the angle, whatever the caller passed in style.
    if (angle == 0.0f || angle == kTwoPi) m_style &= ~TextureStyle::Rotated;
    else m_style |= TextureStyle::Rotated;

    std::vector<TextureTileVertex> strip;
    std::vector<uint16_t> order;
    const int32_t count = MakeGeometry(&strip, &order);

    char key[1024];
    // Uses the style as adjusted above, and the name with the object's number, which keeps the
    // keys of two objects apart even for the same picture and rectangle.
    std::snprintf(key, sizeof key, "%s_%s_%s_%ld_%ld_%ld_%ld_%lu_%ld_%ld", m_name.c_str(), m_texture->GetPath().c_str(),
                  m_texture->GetBaseName().c_str(), static_cast<long>(rect.top), static_cast<long>(rect.bottom),
                  static_cast<long>(rect.left), static_cast<long>(rect.right), static_cast<unsigned long>(m_style), 1L,
                  1L);
    m_key = key;

    // The old buffers go even when the new geometry is empty, so a slot never keeps tiles from an
    // earlier build.
    if (vertices && *vertices) (*vertices)->Release();
    if (vertices) *vertices = nullptr;
    if (indices && *indices) (*indices)->Release();
    if (indices) *indices = nullptr;
    // With no cells the slots stay null; a caller that lacks either slot gets the count but no
    // buffers.
    if (count == 0 || !vertices || !indices) return count;
    CResourceManager* resources = GetResourceManager();
    CDrawManager* manager = GetDrawManager();
    if (!resources || !manager) return 0;

    const auto vertexBytes = static_cast<uint32_t>(strip.size() * sizeof(TextureTileVertex));
    const auto indexBytes = static_cast<uint32_t>(order.size() * sizeof(uint16_t));
    *vertices = resources->GetVertexBuffer(key, vertexBytes, 0, 0, true, false);
    *indices = resources->GetIndexBuffer(key, indexBytes, false, 0, 0, true, false);
    if (!*vertices || !*indices) return count;

    // The tasks run after this function has returned and its vectors are gone, so each gets a heap
    // copy, with std::free passed along to dispose of it.
    void* vertexData = std::malloc(vertexBytes);
    void* indexData = std::malloc(indexBytes);
    if (!vertexData || !indexData) {
        std::free(vertexData);
        std::free(indexData);
        return 0;
    }
    std::memcpy(vertexData, strip.data(), vertexBytes);
    std::memcpy(indexData, order.data(), indexBytes);
    auto* vertexTask = new CUpdateVertexBufferTask(vertexData, vertexBytes, std::free, static_cast<int32_t>(strip.size()),
                                                   *vertices, GFXMAP_WRITE_DISCARD, true);
    // Our own reference keeps the task alive through QueueTask, however soon the queue lets go of
    // it; the Release afterwards leaves it to the queue.
    vertexTask->AddRef();
    manager->QueueTask(vertexTask);
    vertexTask->Release();
    auto* indexTask = new CUpdateIndexBufferTask(indexData, indexBytes, std::free, static_cast<int32_t>(order.size()),
                                                 *indices, GFXMAP_WRITE_DISCARD, true);
    indexTask->AddRef();
    manager->QueueTask(indexTask);
    indexTask->Release();
    return count;
}
