// A frame of a model's transform tree.
#include "engine/render/CGFXTransformFrame9.h"

#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/IGFXMeshContainer.h"

// Builds and walks a tree in which a frame links to its first child and its next sibling. The
// links are kept twice: as counted engine pointers and as plain pointers in the embedded
// D3DXFRAME, and the setters change both together. Most tree operations recurse through siblings
// and children, so a call on a frame also covers the siblings after it. UpdateTransforms must run
// after local matrices or links change, since combined matrices are stored, not computed on
// request.
CGFXTransformFrame9::CGFXTransformFrame9()
{
    // The native record starts zeroed, and a zero matrix would collapse the frame and its
    // descendants to nothing.
    D3DXMatrixIdentity(&m_native.TransformationMatrix);
    D3DXMatrixIdentity(&m_combined);
    D3DXMatrixIdentity(&m_auxiliary);
}

CGFXTransformFrame9::~CGFXTransformFrame9()
{
    SafeRelease(m_sibling);
    SafeRelease(m_firstChild);
    if (m_container) {
        IGFXMeshContainer* container = m_container;
        m_container = nullptr;
        const char* name = container->GetName();
        // The name is copied first because the Release below may destroy the container that owns
        // it.
        const std::string text = name ? name : "";
        const LONG left = container->Release();
        if (left != 0)
            EchoDebugMessage("LEAK: Mesh Container: %p %s had %ld refs", static_cast<void*>(container), text.c_str(),
                             static_cast<long>(left));
    }
}

D3DXFRAME* CGFXTransformFrame9::NativeOf(IGFXTransformFrame* frame)
{
    IGFXTransformFrame9* access = QueryAccess<IGFXTransformFrame9>(frame, IID_IGFXTransformFrame9);
    if (!access) return nullptr;
    D3DXFRAME* native = access->GetNativeFrame();
    // The plain pointer outlives this temporary reference because the record is part of the frame,
    // which the caller's own link keeps alive.
    access->Release();
    return native;
}

IGFXTransformFrame* CGFXTransformFrame9::GetFirstChild(bool addRef)
{
    if (addRef && m_firstChild) m_firstChild->AddRef();
    return m_firstChild;
}

IGFXTransformFrame* CGFXTransformFrame9::GetSibling(bool addRef)
{
    if (addRef && m_sibling) m_sibling->AddRef();
    return m_sibling;
}

void CGFXTransformFrame9::SetFirstChild(IGFXTransformFrame* frame)
{
    // Taking the new reference before dropping the old one keeps the frame alive when it is
    // already the first child. The previous child is replaced, not moved down the chain; AddChild
    // appends instead.
    if (frame) frame->AddRef();
    SafeRelease(m_firstChild);
    m_firstChild = frame;
    m_native.pFrameFirstChild = NativeOf(frame);
}

void CGFXTransformFrame9::SetSibling(IGFXTransformFrame* frame)
{
    if (frame) frame->AddRef();
    SafeRelease(m_sibling);
    m_sibling = frame;
    m_native.pFrameSibling = NativeOf(frame);
}

void CGFXTransformFrame9::AddChild(IGFXTransformFrame* frame)
{
    if (m_firstChild)
        m_firstChild->AddSibling(frame);
    else
        SetFirstChild(frame);
}

void CGFXTransformFrame9::AddSibling(IGFXTransformFrame* frame)
{
    // Walks the chain instead of recursing, so long sibling chains cost no stack.
    IGFXTransformFrame* last = this;
    while (IGFXTransformFrame* next = last->GetSibling(false)) last = next;
    // With children A and B, adding C ends at B and links B to C. The frame must not already be in
    // this chain, or the links would form a loop that the walk never leaves.
    last->SetSibling(frame);
}

void CGFXTransformFrame9::SetMeshContainer(IGFXMeshContainer* container)
{
    if (container) container->AddRef();
    SafeRelease(m_container);
    m_container = container;
    D3DXMESHCONTAINER* native = nullptr;
    if (IGFXMeshContainer9* access = QueryAccess<IGFXMeshContainer9>(container, IID_IGFXMeshContainer9)) {
        native = access->GetNativeMeshContainer();
        access->Release();
    }
    m_native.pMeshContainer = native;
}

IGFXMeshContainer* CGFXTransformFrame9::GetMeshContainer()
{
    if (m_container) m_container->AddRef();
    return m_container;
}

HRESULT CGFXTransformFrame9::SetName(const char* name)
{
    m_named = name != nullptr;
    m_name = name ? name : "";
    // Assigning the string may move its buffer, so the native pointer is set again each time. A
    // null name stays null, distinct from an empty one.
    m_native.Name = m_named ? m_name.data() : nullptr;
    return S_OK;
}

void CGFXTransformFrame9::SetTransform(const D3DXMATRIX* matrix)
{
    if (matrix) m_native.TransformationMatrix = *matrix;
}

void CGFXTransformFrame9::GetTransform(D3DXMATRIX* out)
{
    if (out) *out = m_native.TransformationMatrix;
}

void CGFXTransformFrame9::GetCombinedTransform(D3DXMATRIX* out)
{
    if (out) *out = m_combined;
}

void CGFXTransformFrame9::GetAuxiliaryTransform(D3DXMATRIX* out)
{
    if (out) *out = m_auxiliary;
}

void CGFXTransformFrame9::UpdateTransforms(const D3DXMATRIX* parent)
{
    D3DXMATRIX identity;
    if (!parent) {
        D3DXMatrixIdentity(&identity);
        // The local identity outlives the recursion below, so passing its address on is fine.
        parent = &identity;
    }
    // Local comes before parent, as D3DX row vectors require. With plain shifts, local x 1 under
    // parent x 10 combines to 11; a child with local x 2 gets 13, while a sibling starts from 10
    // again.
    m_combined = m_native.TransformationMatrix * *parent;
    if (m_sibling) m_sibling->UpdateTransforms(parent);
    if (m_firstChild) m_firstChild->UpdateTransforms(&m_combined);
}

void CGFXTransformFrame9::Dump(const char* prefix)
{
    const std::string lead = prefix ? prefix : "";
    ConsoleDebugMessage("%s'%s'", lead.c_str(), m_native.Name ? m_native.Name : "");
    // Children are indented two spaces further; siblings keep the same lead.
    if (m_firstChild) m_firstChild->Dump((lead + "  ").c_str());
    if (m_sibling) m_sibling->Dump(lead.c_str());
}

IGFXTransformFrame* CGFXTransformFrame9::DeepClone()
{
    auto* clone = new (std::nothrow) CGFXTransformFrame9();
    if (!clone) {
        EchoDebugMessage("ERROR: (CGFXTransformFrame9) Failed to allocate memory in DeepClone");
        return nullptr;
    }
    clone->AddRef();
    // The container is shared with the source, not copied; only the frames are duplicated.
    clone->SetMeshContainer(m_container);
    if (m_sibling) {
        IGFXTransformFrame* sibling = m_sibling->DeepClone();
        clone->SetSibling(sibling);
        // SetSibling took its own reference, so the one returned by DeepClone is given back.
        SafeRelease(sibling);
    }
    if (m_firstChild) {
        IGFXTransformFrame* child = m_firstChild->DeepClone();
        clone->SetFirstChild(child);
        SafeRelease(child);
    }
    clone->m_auxiliary = m_auxiliary;
    clone->m_combined = m_combined;
    clone->m_native.TransformationMatrix = m_native.TransformationMatrix;
    // The native record is not copied whole, because its name and links would then point into the
    // source tree.
    clone->SetName(m_named ? m_name.c_str() : nullptr);
    return clone;
}

IGFXTransformFrame* CGFXTransformFrame9::FindFrame(const char* name)
{
    if (!name) return nullptr;
    if (m_named && m_name == name) {
        AddRef();
        return this;
    }
    // Siblings, with their subtrees, are searched before children, which decides the winner among
    // equal names. A hit carries a reference the caller must Release.
    if (m_sibling)
        if (IGFXTransformFrame* hit = m_sibling->FindFrame(name)) return hit;
    if (m_firstChild) return m_firstChild->FindFrame(name);
    return nullptr;
}

bool CGFXTransformFrame9::ContainsFrame(IGFXTransformFrame* frame)
{
    if (!frame) return false;
    // Compares identity, not names, and counts the frame itself as contained.
    if (frame == static_cast<IGFXTransformFrame*>(this)) return true;
    return (m_sibling && m_sibling->ContainsFrame(frame)) || (m_firstChild && m_firstChild->ContainsFrame(frame));
}

// For a parent A with children B, C, D, removing C links B to D and leaves C with its own children
// but no sibling. The frame the call starts on is never unlinked itself, as only links to a
// sibling or first child are changed.
void CGFXTransformFrame9::RemoveFrame(IGFXTransformFrame* frame)
{
    if (!frame) return;
    if (frame == m_sibling) {
        frame->AddRef();   // keeps it while the links change
        SetSibling(frame->GetSibling(false));
        // Without this the removed frame would still hold the rest of the chain.
        frame->SetSibling(nullptr);
        // Destroys the frame if the tree held the last reference; a caller who wants to keep it
        // must hold one beforehand.
        frame->Release();
    } else if (frame == m_firstChild) {
        frame->AddRef();
        SetFirstChild(frame->GetSibling(false));
        frame->SetSibling(nullptr);
        frame->Release();
    } else {
        if (m_sibling) m_sibling->RemoveFrame(frame);
        if (m_firstChild) m_firstChild->RemoveFrame(frame);
    }
}
