// The typed getters and setters of ID3DXEffect. Numbers convert between bool, int and float the
// way Direct3D does; arrays fill element by element, components in declaration order.
#include "platform/d3d9/D3DXEffectImpl.h"

#include <cmath>
#include <cstring>

namespace bxfx {

namespace {

// Every numeric leaf under a parameter, in declaration order.
template <typename F>
void forEachLeaf(EffectParameter& p, F&& f)
{
    // Elements are tested before the struct class, so an array of structs is walked element by
    // element and each element then by its members. A parameter that is neither array, struct nor
    // numeric, such as a string or texture member, is passed over without a call to f.
    if (!p.elementList.empty()) {
        for (auto& e : p.elementList)
            forEachLeaf(*e, f);
    } else if (p.cls == D3DXPC_STRUCT) {
        for (auto& m : p.members)
            forEachLeaf(*m, f);
    } else if (p.isNumeric()) {
        f(p);
    }
}

// Each component takes 4 bytes, so i counts components, not bytes. A leaf that isn't float is read
// as a 32-bit integer, which covers both int and bool. Integers beyond 16777216 in magnitude may
// be rounded, since a float has 24 bits of precision.
float readFloat(const EffectParameter& leaf, uint32_t i)
{
    const uint8_t* at = leaf.valuePtr() + i * 4;
    if (leaf.type == D3DXPT_FLOAT) {
        float f;
        // memcpy moves the bits without an alignment or aliasing assumption about the byte
        // storage.
        std::memcpy(&f, at, 4);
        return f;
    }
    int32_t v;
    std::memcpy(&v, at, 4);
    return static_cast<float>(v);
}

int32_t readInt(const EffectParameter& leaf, uint32_t i)
{
    const uint8_t* at = leaf.valuePtr() + i * 4;
    if (leaf.type == D3DXPT_FLOAT) {
        float f;
        std::memcpy(&f, at, 4);
        // Casting a float that doesn't fit in int32_t is undefined behaviour in C++, so NaN,
        // infinities and magnitudes of 2^31 or more give 0. Values that fit lose their fraction
        // toward zero: 2.9 reads as 2 and -2.9 as -2.
        return std::isfinite(f) && std::fabs(f) < 2147483648.0f ? static_cast<int32_t>(f) : 0;
    }
    int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

void writeFloat(EffectParameter& leaf, uint32_t i, float f)
{
    uint8_t* at = leaf.valuePtr() + i * 4;
    if (leaf.type == D3DXPT_FLOAT) {
        std::memcpy(at, &f, 4);
    } else {
        // Bool is decided on the float itself, before any truncation: 0.5 stores 1 in a bool leaf
        // but 0 in an int leaf. The range test comes before the cast for the same reason as in
        // readInt.
        int32_t v = leaf.type == D3DXPT_BOOL ? (f != 0.0f ? 1 : 0)
                    : std::isfinite(f) && std::fabs(f) < 2147483648.0f ? static_cast<int32_t>(f) : 0;
        std::memcpy(at, &v, 4);
    }
}

void writeInt(EffectParameter& leaf, uint32_t i, int32_t v)
{
    uint8_t* at = leaf.valuePtr() + i * 4;
    if (leaf.type == D3DXPT_FLOAT) {
        float f = static_cast<float>(v);
        std::memcpy(at, &f, 4);
    } else {
        // Bool leaves keep only 0 or 1, so 7 is stored as 1 in a bool leaf and as 7 in an int
        // leaf.
        int32_t w = leaf.type == D3DXPT_BOOL ? (v != 0 ? 1 : 0) : v;
        std::memcpy(at, &w, 4);
    }
}

// Array values run across the numeric leaves in declaration order until count runs out.
template <typename T, typename Write>
void writeLeaves(EffectParameter& p, const T* values, UINT count, Write write)
{
    // The index lives outside the lambda and is captured by reference, so it carries on from leaf
    // to leaf. For a float2 array of three elements and count 5, elements 0 and 1 are filled and
    // element 2 gets only its first component. Values beyond the last leaf are ignored, and
    // components beyond count keep what they held.
    UINT at = 0;
    forEachLeaf(p, [&](EffectParameter& leaf) {
        for (uint32_t i = 0; i < leaf.rows * leaf.columns && at < count; ++i)
            write(leaf, i, values[at++]);
    });
}

template <typename T, typename Read>
void readLeaves(EffectParameter& p, T* values, UINT count, Read read)
{
    // This uses the same running index as writeLeaves, so reading back with the same count returns
    // the components in the order they were written. If count exceeds the number of components,
    // the rest of the caller's buffer is left untouched.
    UINT at = 0;
    forEachLeaf(p, [&](EffectParameter& leaf) {
        for (uint32_t i = 0; i < leaf.rows * leaf.columns && at < count; ++i)
            values[at++] = read(leaf, i);
    });
}

// Accepts null, so callers can hand over the result of parameter(h) unchecked. An array is judged
// by its first element alone. A struct passes whatever its members are, because forEachLeaf skips
// the members that aren't numeric.
bool numeric(const EffectParameter* p)
{
    if (!p)
        return false;
    if (!p->elementList.empty())
        return numeric(p->elementList[0].get());
    if (p->cls == D3DXPC_STRUCT)
        return true;
    return p->isNumeric();
}

bool isMatrixLeaf(const EffectParameter& p)
{
    return p.cls == D3DXPC_MATRIX_ROWS || p.cls == D3DXPC_MATRIX_COLUMNS;
}

// The elements of an array (or the parameter itself), as matrix and vector arrays address them.
std::vector<EffectParameter*> elementsOf(EffectParameter& p)
{
    // The result is never empty: a parameter without elements stands for itself. Callers rely on
    // this when they look at elems[0] without a size check. The pointers are borrowed from the
    // parameter tree.
    std::vector<EffectParameter*> out;
    if (!p.elementList.empty())
        for (auto& e : p.elementList)
            out.push_back(e.get());
    else
        out.push_back(&p);
    return out;
}

// Storage is indexed row by row for both matrix classes. In a leaf with 4 rows and 3 columns, r =
// 2 and c = 1 land at component 2 * 3 + 1 = 7, taken from m[2][1], or from m[1][2] when
// transposing. Cells of the source outside the leaf's size are ignored. Rows and columns must not
// exceed 4, the size of D3DMATRIX.
void setMatrixLeaf(EffectParameter& leaf, const D3DMATRIX& m, bool transpose)
{
    for (uint32_t r = 0; r < leaf.rows; ++r)
        for (uint32_t c = 0; c < leaf.columns; ++c)
            writeFloat(leaf, r * leaf.columns + c, transpose ? m.m[c][r] : m.m[r][c]);
}

void getMatrixLeaf(const EffectParameter& leaf, D3DMATRIX& m, bool transpose)
{
    // Clearing first gives defined values to the cells a smaller leaf doesn't cover: a 3x3 leaf
    // returns zeros in the fourth row and column, including m[3][3].
    std::memset(&m, 0, sizeof m);
    for (uint32_t r = 0; r < leaf.rows; ++r)
        for (uint32_t c = 0; c < leaf.columns; ++c)
            (transpose ? m.m[c][r] : m.m[r][c]) = readFloat(leaf, r * leaf.columns + c);
}

} // namespace

HRESULT D3DXEffectImpl::SetValue(D3DXHANDLE h, LPCVOID pData, UINT Bytes)
{
    EffectParameter* p = parameter(h);
    if (!p || !pData)
        return kInvalidCall;
    if (p->isTexture()) {
        if (Bytes < sizeof(void*))
            return kInvalidCall;
        // For a texture, pData holds a pointer to the texture, not texel data. Handing over to
        // SetTexture keeps the reference counting and the array and annotation checks in one
        // place.
        IDirect3DBaseTexture9* tex;
        std::memcpy(&tex, pData, sizeof tex);
        return SetTexture(h, tex);
    }
    if (p->type == D3DXPT_STRING && p->elementList.empty()) {
        if (Bytes < sizeof(char*))
            return kInvalidCall;
        const char* s;
        std::memcpy(&s, pData, sizeof s);
        return SetString(h, s);
    }
    if (!numeric(p))
        return kInvalidCall;
    // The 4 bytes counted for each object are taken off, which leaves the numeric part: 20 bytes
    // with one object give 16.
    uint32_t size = p->bytes - 4 * p->objectCount;
    // A short buffer updates only the leading bytes and a long one is cut at the parameter's size;
    // neither is an error. The bytes are copied without conversion, so the caller must supply them
    // in the parameter's own types.
    uint32_t n = std::min<uint32_t>(size, Bytes);
    std::memcpy(p->valuePtr(), pData, n);
    // Bools hold 0 or 1 whatever the caller wrote.
    forEachLeaf(*p, [&](EffectParameter& leaf) {
        // The raw copy bypasses writeInt, so each bool is read back and stored again through it; a
        // copied 256 becomes 1.
        if (leaf.type == D3DXPT_BOOL)
            for (uint32_t i = 0; i < leaf.rows * leaf.columns; ++i)
                writeInt(leaf, i, readInt(leaf, i));
    });
    touched(p);
    return S_OK;
}

HRESULT D3DXEffectImpl::GetValue(D3DXHANDLE h, LPVOID pData, UINT Bytes)
{
    EffectParameter* p = parameter(h);
    if (!p || !pData)
        return kInvalidCall;
    if (p->isTexture()) {
        if (Bytes < sizeof(void*))
            return kInvalidCall;
        IDirect3DBaseTexture9* tex = nullptr;
        // GetTexture adds a reference to a non-null texture, which the caller must release. On
        // failure tex is still null, so the caller's buffer receives null rather than stale bytes.
        HRESULT hr = GetTexture(h, &tex);
        std::memcpy(pData, &tex, sizeof tex);
        return hr;
    }
    if (p->type == D3DXPT_STRING && p->elementList.empty()) {
        if (Bytes < sizeof(char*))
            return kInvalidCall;
        // The caller gets a pointer into the stored string, not a copy, so it must neither free it
        // nor count on it after the string is set again.
        const char* s = p->root->strings[p->objectSlot].c_str();
        std::memcpy(pData, &s, sizeof s);
        return S_OK;
    }
    if (!numeric(p))
        return kInvalidCall;
    uint32_t size = p->bytes - 4 * p->objectCount;
    // Unlike SetValue, which accepts a partial buffer, reading needs room for the whole numeric
    // part. Bytes past that size are left as they were.
    if (Bytes < size)
        return kInvalidCall;
    std::memcpy(pData, p->valuePtr(), size);
    return S_OK;
}

HRESULT D3DXEffectImpl::SetBool(D3DXHANDLE h, BOOL b)
{
    return SetInt(h, b ? 1 : 0);
}

HRESULT D3DXEffectImpl::GetBool(D3DXHANDLE h, BOOL* pb)
{
    INT v = 0;
    // The output pointer is tested here because GetInt is given the address of the local v and so
    // can't notice a null pb.
    if (!pb)
        return kInvalidCall;
    HRESULT hr = GetInt(h, &v);
    if (SUCCEEDED(hr))
        *pb = v != 0;
    return hr;
}

HRESULT D3DXEffectImpl::SetBoolArray(D3DXHANDLE h, const BOOL* pb, UINT Count)
{
    // BOOL is a 32-bit int on Windows, so the cast changes no layout. Any nonzero value becomes 1
    // in a bool leaf but is stored unchanged in an int leaf.
    return SetIntArray(h, reinterpret_cast<const INT*>(pb), Count);
}

HRESULT D3DXEffectImpl::GetBoolArray(D3DXHANDLE h, BOOL* pb, UINT Count)
{
    HRESULT hr = GetIntArray(h, reinterpret_cast<INT*>(pb), Count);
    if (SUCCEEDED(hr))
        for (UINT i = 0; i < Count; ++i)
            pb[i] = pb[i] != 0;
    return hr;
}

HRESULT D3DXEffectImpl::SetInt(D3DXHANDLE h, INT n)
{
    EffectParameter* p = parameter(h);
    // Arrays are refused here and must go through SetIntArray. On a vector or matrix only
    // component 0 is written and the others keep their values.
    if (!p || !p->isNumeric() || !p->elementList.empty())
        return kInvalidCall;
    writeInt(*p, 0, n);
    touched(p);
    return S_OK;
}

HRESULT D3DXEffectImpl::GetInt(D3DXHANDLE h, INT* pn)
{
    EffectParameter* p = parameter(h);
    if (!p || !pn || !p->isNumeric() || !p->elementList.empty())
        return kInvalidCall;
    *pn = readInt(*p, 0);
    return S_OK;
}

HRESULT D3DXEffectImpl::SetIntArray(D3DXHANDLE h, const INT* pn, UINT Count)
{
    EffectParameter* p = parameter(h);
    // A null pointer is accepted when Count is 0: nothing is written and the call succeeds. The
    // test on numeric also covers a handle that resolves to no parameter.
    if (!numeric(p) || (!pn && Count))
        return kInvalidCall;
    writeLeaves(*p, pn, Count, writeInt);
    touched(p);
    return S_OK;
}

HRESULT D3DXEffectImpl::GetIntArray(D3DXHANDLE h, INT* pn, UINT Count)
{
    EffectParameter* p = parameter(h);
    if (!numeric(p) || (!pn && Count))
        return kInvalidCall;
    readLeaves(*p, pn, Count, readInt);
    return S_OK;
}

HRESULT D3DXEffectImpl::SetFloat(D3DXHANDLE h, FLOAT f)
{
    EffectParameter* p = parameter(h);
    if (!p || !p->isNumeric() || !p->elementList.empty())
        return kInvalidCall;
    writeFloat(*p, 0, f);
    touched(p);
    return S_OK;
}

HRESULT D3DXEffectImpl::GetFloat(D3DXHANDLE h, FLOAT* pf)
{
    EffectParameter* p = parameter(h);
    if (!p || !pf || !p->isNumeric() || !p->elementList.empty())
        return kInvalidCall;
    *pf = readFloat(*p, 0);
    return S_OK;
}

HRESULT D3DXEffectImpl::SetFloatArray(D3DXHANDLE h, const FLOAT* pf, UINT Count)
{
    EffectParameter* p = parameter(h);
    if (!numeric(p) || (!pf && Count))
        return kInvalidCall;
    // The source is tightly packed: a float3 array consumes three floats per element with no
    // padding, whereas SetVectorArray steps four floats per element.
    writeLeaves(*p, pf, Count, writeFloat);
    touched(p);
    return S_OK;
}

HRESULT D3DXEffectImpl::GetFloatArray(D3DXHANDLE h, FLOAT* pf, UINT Count)
{
    EffectParameter* p = parameter(h);
    if (!numeric(p) || (!pf && Count))
        return kInvalidCall;
    readLeaves(*p, pf, Count, readFloat);
    return S_OK;
}

HRESULT D3DXEffectImpl::SetVector(D3DXHANDLE h, const D3DXVECTOR4* pVector)
{
    EffectParameter* p = parameter(h);
    if (!p || !pVector || !p->isNumeric() || !p->elementList.empty() || isMatrixLeaf(*p))
        return kInvalidCall;
    const float* v = &pVector->x;
    // Only as many components as the parameter has columns are taken, so a float3 ignores w.
    // writeFloat converts them if the parameter is int or bool.
    for (uint32_t i = 0; i < p->columns && i < 4; ++i)
        writeFloat(*p, i, v[i]);
    touched(p);
    return S_OK;
}

HRESULT D3DXEffectImpl::GetVector(D3DXHANDLE h, D3DXVECTOR4* pVector)
{
    EffectParameter* p = parameter(h);
    if (!p || !pVector || !p->isNumeric() || !p->elementList.empty() || isMatrixLeaf(*p))
        return kInvalidCall;
    float* v = &pVector->x;
    // All four outputs are always written; a float2 holding 1 and 2 comes back as 1, 2, 0, 0.
    for (uint32_t i = 0; i < 4; ++i)
        v[i] = i < p->columns ? readFloat(*p, i) : 0.0f;
    return S_OK;
}

HRESULT D3DXEffectImpl::SetVectorArray(D3DXHANDLE h, const D3DXVECTOR4* pVector, UINT Count)
{
    EffectParameter* p = parameter(h);
    if (!p || (!pVector && Count) || !numeric(p))
        return kInvalidCall;
    auto elems = elementsOf(*p);
    // numeric lets structs through, so the element itself is tested again. Checking the first one
    // is enough because the elements of an array share one type.
    if (!elems[0]->isNumeric() || isMatrixLeaf(*elems[0]))
        return kInvalidCall;
    // Each element takes one whole D3DXVECTOR4. For a float3 array of two elements, floats 0 to 2
    // and 4 to 6 are used and both w values are skipped. Vectors beyond the last element are
    // ignored.
    for (UINT e = 0; e < Count && e < elems.size(); ++e)
        for (uint32_t i = 0; i < elems[e]->columns && i < 4; ++i)
            writeFloat(*elems[e], i, (&pVector[e].x)[i]);
    touched(p);
    return S_OK;
}

HRESULT D3DXEffectImpl::GetVectorArray(D3DXHANDLE h, D3DXVECTOR4* pVector, UINT Count)
{
    EffectParameter* p = parameter(h);
    if (!p || (!pVector && Count) || !numeric(p))
        return kInvalidCall;
    auto elems = elementsOf(*p);
    if (!elems[0]->isNumeric() || isMatrixLeaf(*elems[0]))
        return kInvalidCall;
    // Missing components are filled with 0, as in GetVector. Output vectors past the last element
    // aren't written.
    for (UINT e = 0; e < Count && e < elems.size(); ++e)
        for (uint32_t i = 0; i < 4; ++i)
            (&pVector[e].x)[i] = i < elems[e]->columns ? readFloat(*elems[e], i) : 0.0f;
    return S_OK;
}

namespace {

// Shared by all the matrix setters. matrixAt maps an element index to its source matrix, which
// hides whether the caller passed one matrix, a contiguous array or an array of pointers. It is
// asked only for indices below both count and the element count, and a null result ends the call
// with an error.
template <typename Get>
HRESULT setMatrices(D3DXEffectImpl& fx, D3DXHANDLE h, UINT count, bool transpose, Get&& matrixAt)
{
    EffectParameter* p = fx.parameter(h);
    if (!p || !numeric(p))
        return kInvalidCall;
    auto elems = elementsOf(*p);
    // This also turns away structs, which numeric accepts, as well as scalars and vectors.
    if (!isMatrixLeaf(*elems[0]))
        return kInvalidCall;
    for (UINT e = 0; e < count && e < elems.size(); ++e) {
        const D3DMATRIX* m = matrixAt(e);
        if (!m)
            return kInvalidCall;
        setMatrixLeaf(*elems[e], *m, transpose);
    }
    fx.touched(p);
    return S_OK;
}

// Mirrors setMatrices, with matrixAt supplying the destination. Nothing in the parameter changes,
// so touched isn't called. Destinations past the last element are neither requested nor written.
template <typename Put>
HRESULT getMatrices(D3DXEffectImpl& fx, D3DXHANDLE h, UINT count, bool transpose, Put&& matrixAt)
{
    EffectParameter* p = fx.parameter(h);
    if (!p || !numeric(p))
        return kInvalidCall;
    auto elems = elementsOf(*p);
    if (!isMatrixLeaf(*elems[0]))
        return kInvalidCall;
    for (UINT e = 0; e < count && e < elems.size(); ++e) {
        D3DMATRIX* m = matrixAt(e);
        if (!m)
            return kInvalidCall;
        getMatrixLeaf(*elems[e], *m, transpose);
    }
    return S_OK;
}

} // namespace

HRESULT D3DXEffectImpl::SetMatrix(D3DXHANDLE h, const D3DXMATRIX* pMatrix)
{
    EffectParameter* p = parameter(h);
    // setMatrices would accept an array and fill its first element, so arrays are refused before
    // it is called. A null p is left for setMatrices to reject.
    if (p && !p->elementList.empty())
        return kInvalidCall;
    // The lambda ignores its index, as count is 1, and passes a null pMatrix through so that the
    // shared null test catches it.
    return setMatrices(*this, h, 1, false, [&](UINT) -> const D3DMATRIX* { return pMatrix; });
}

HRESULT D3DXEffectImpl::GetMatrix(D3DXHANDLE h, D3DXMATRIX* pMatrix)
{
    EffectParameter* p = parameter(h);
    if (p && !p->elementList.empty())
        return kInvalidCall;
    return getMatrices(*this, h, 1, false, [&](UINT) -> D3DMATRIX* { return pMatrix; });
}

HRESULT D3DXEffectImpl::SetMatrixArray(D3DXHANDLE h, const D3DXMATRIX* pMatrix, UINT Count)
{
    // The null test precedes the indexing, so a null array reaches setMatrices as a null matrix.
    // With Count 0 the lambda is never called and a null pointer is accepted.
    return setMatrices(*this, h, Count, false, [&](UINT i) -> const D3DMATRIX* { return pMatrix ? &pMatrix[i] : nullptr; });
}

HRESULT D3DXEffectImpl::GetMatrixArray(D3DXHANDLE h, D3DXMATRIX* pMatrix, UINT Count)
{
    return getMatrices(*this, h, Count, false, [&](UINT i) -> D3DMATRIX* { return pMatrix ? &pMatrix[i] : nullptr; });
}

HRESULT D3DXEffectImpl::SetMatrixPointerArray(D3DXHANDLE h, const D3DXMATRIX** ppMatrix, UINT Count)
{
    // Here each entry points to its own matrix, so the matrices may lie anywhere in memory, and a
    // null entry is refused just like a null array.
    return setMatrices(*this, h, Count, false,
                       [&](UINT i) -> const D3DMATRIX* { return ppMatrix ? ppMatrix[i] : nullptr; });
}

HRESULT D3DXEffectImpl::GetMatrixPointerArray(D3DXHANDLE h, D3DXMATRIX** ppMatrix, UINT Count)
{
    return getMatrices(*this, h, Count, false, [&](UINT i) -> D3DMATRIX* { return ppMatrix ? ppMatrix[i] : nullptr; });
}

HRESULT D3DXEffectImpl::SetMatrixTranspose(D3DXHANDLE h, const D3DXMATRIX* pMatrix)
{
    EffectParameter* p = parameter(h);
    if (p && !p->elementList.empty())
        return kInvalidCall;
    // With transpose set, the parameter's row 3, column 1 comes from m[1][3] of the caller's
    // matrix, which itself isn't modified.
    return setMatrices(*this, h, 1, true, [&](UINT) -> const D3DMATRIX* { return pMatrix; });
}

HRESULT D3DXEffectImpl::GetMatrixTranspose(D3DXHANDLE h, D3DXMATRIX* pMatrix)
{
    EffectParameter* p = parameter(h);
    if (p && !p->elementList.empty())
        return kInvalidCall;
    // The swap happens on the way out: the parameter's row r, column c goes to m[c][r]. A leaf of
    // 4 rows and 3 columns therefore leaves the fourth row of the result at zero.
    return getMatrices(*this, h, 1, true, [&](UINT) -> D3DMATRIX* { return pMatrix; });
}

HRESULT D3DXEffectImpl::SetMatrixTransposeArray(D3DXHANDLE h, const D3DXMATRIX* pMatrix, UINT Count)
{
    return setMatrices(*this, h, Count, true, [&](UINT i) -> const D3DMATRIX* { return pMatrix ? &pMatrix[i] : nullptr; });
}

HRESULT D3DXEffectImpl::GetMatrixTransposeArray(D3DXHANDLE h, D3DXMATRIX* pMatrix, UINT Count)
{
    return getMatrices(*this, h, Count, true, [&](UINT i) -> D3DMATRIX* { return pMatrix ? &pMatrix[i] : nullptr; });
}

HRESULT D3DXEffectImpl::SetMatrixTransposePointerArray(D3DXHANDLE h, const D3DXMATRIX** ppMatrix, UINT Count)
{
    return setMatrices(*this, h, Count, true,
                       [&](UINT i) -> const D3DMATRIX* { return ppMatrix ? ppMatrix[i] : nullptr; });
}

HRESULT D3DXEffectImpl::GetMatrixTransposePointerArray(D3DXHANDLE h, D3DXMATRIX** ppMatrix, UINT Count)
{
    return getMatrices(*this, h, Count, true, [&](UINT i) -> D3DMATRIX* { return ppMatrix ? ppMatrix[i] : nullptr; });
}

HRESULT D3DXEffectImpl::SetString(D3DXHANDLE h, LPCSTR pString)
{
    EffectParameter* p = parameter(h);
    if (!p || !pString || p->type != D3DXPT_STRING || !p->elementList.empty())
        return kInvalidCall;
    // String contents live in a table on the root parameter; the parameter itself holds only its
    // slot number.
    p->root->strings[p->objectSlot] = pString;
    touched(p);
    return S_OK;
}

HRESULT D3DXEffectImpl::GetString(D3DXHANDLE h, LPCSTR* ppString)
{
    EffectParameter* p = parameter(h);
    if (!p || !ppString || p->type != D3DXPT_STRING || !p->elementList.empty())
        return kInvalidCall;
    *ppString = p->root->strings[p->objectSlot].c_str();
    return S_OK;
}

HRESULT D3DXEffectImpl::SetTexture(D3DXHANDLE h, LPDIRECT3DBASETEXTURE9 pTexture)
{
    EffectParameter* p = parameter(h);
    if (!p || !p->isTexture() || !p->elementList.empty() || (p->flags & D3DX_PARAMETER_ANNOTATION))
        return kInvalidCall;
    // A reference to the slot, so the assignment below changes the root's table itself.
    void*& slot = p->root->objects[p->objectSlot];
    // Setting the same texture again returns early, with no change to reference counts and no call
    // to touched.
    if (slot == pTexture)
        return S_OK;
    // A filled slot owns one reference. The new texture is retained before the old one is
    // released, so it can't be destroyed if the old texture held the last reference that kept it
    // alive. Passing null just releases the old texture and empties the slot.
    if (pTexture)
        pTexture->AddRef();
    if (slot)
        static_cast<IDirect3DBaseTexture9*>(slot)->Release();
    slot = pTexture;
    touched(p);
    return S_OK;
}

HRESULT D3DXEffectImpl::GetTexture(D3DXHANDLE h, LPDIRECT3DBASETEXTURE9* ppTexture)
{
    EffectParameter* p = parameter(h);
    if (!p || !ppTexture || !p->isTexture() || !p->elementList.empty())
        return kInvalidCall;
    auto* tex = static_cast<IDirect3DBaseTexture9*>(p->root->objects[p->objectSlot]);
    // The caller receives its own reference and must release it. An empty slot is not an error:
    // the call succeeds and returns null.
    if (tex)
        tex->AddRef();
    *ppTexture = tex;
    return S_OK;
}

} // namespace bxfx
