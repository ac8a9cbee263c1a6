// Private data entries of device child objects.
#include "platform/d3d9/Resource9.h"

namespace bx::d3d9 {

// Stores byte blobs or COM object pointers under GUIDs, in a list that is searched from the front.
// An object entry holds one reference, taken in Set and given back by Free or Clear, while Get
// adds another for its caller. Arguments are checked before the old entry is dropped, so a refused
// Set leaves it in place.
HRESULT PrivateDataStore::Set(REFGUID guid, const void* data, DWORD size, DWORD flags)
{
    if (!data && size) return D3DERR_INVALIDCALL;
    if ((flags & D3DSPD_IUNKNOWN) && size != sizeof(IUnknown*)) return D3DERR_INVALIDCALL;
    // Removing the earlier entry keeps at most one per GUID, which lets Get and Free stop at the
    // first match.
    Free(guid);
    Entry entry;
    entry.guid = guid;
    if (flags & D3DSPD_IUNKNOWN) {
        entry.object = *static_cast<IUnknown* const*>(data);
        if (entry.object) entry.object->AddRef();
    } else {
        const auto* bytes = static_cast<const unsigned char*>(data);
        entry.bytes.assign(bytes, bytes + size);
    }
    entries_.push_back(std::move(entry));
    return D3D_OK;
}

HRESULT PrivateDataStore::Get(REFGUID guid, void* data, DWORD* size) const
{
    if (!size) return D3DERR_INVALIDCALL;
    for (const Entry& entry : entries_) {
        if (entry.guid != guid) continue;
        const DWORD needed = entry.object ? static_cast<DWORD>(sizeof(IUnknown*)) : static_cast<DWORD>(entry.bytes.size());
        // A null buffer asks for the size alone, so no reference is added here.
        if (!data) {
            *size = needed;
            return D3D_OK;
        }
        if (*size < needed) {
            *size = needed;
            return D3DERR_MOREDATA;
        }
        if (entry.object) {
            // The caller receives a reference of its own and must release it.
            entry.object->AddRef();
            std::memcpy(data, &entry.object, sizeof(IUnknown*));
        } else if (needed) {
            std::memcpy(data, entry.bytes.data(), needed);
        }
        *size = needed;
        return D3D_OK;
    }
    return D3DERR_NOTFOUND;
}

HRESULT PrivateDataStore::Free(REFGUID guid)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->guid != guid) continue;
        if (it->object) it->object->Release();
        entries_.erase(it);
        return D3D_OK;
    }
    return D3DERR_NOTFOUND;
}

void PrivateDataStore::Clear()
{
    for (Entry& entry : entries_)
        if (entry.object) entry.object->Release();
    entries_.clear();
}

} // namespace bx::d3d9
