// Ordered list of child pointers: the uncounted, unlocked tree base of windows and scene nodes.
#pragma once

#include "platform/win32/WinTypes.h"

#include <vector>

// T is a pointer type. The list neither counts references on its children nor deletes them,
// and keeps no parent pointer; owners serialise access.
template <class T>
class CHierarchical {
public:
    CHierarchical() = default;
    virtual ~CHierarchical() = default;

    // Appends at the end; duplicates are allowed.
    virtual HRESULT AddChild(T child) { m_children.push_back(child); return S_OK; }
    // The caller guarantees index < GetNumChildren().
    virtual T GetChild(unsigned index) { return m_children[index]; }
    virtual void SetChild(unsigned index, T child) { m_children[index] = child; }
    // Index of the first equal pointer (found through the virtual GetChild), or -1.
    virtual int IndexOfChild(T child)
    {
        const unsigned n = static_cast<unsigned>(m_children.size());
        for (unsigned i = 0; i < n; ++i)
            if (GetChild(i) == child) return static_cast<int>(i);
        return -1;
    }
    // Removes the first equal pointer; E_FAIL, list unchanged, when it is not a child.
    virtual HRESULT RemoveChild(T child)
    {
        for (size_t i = 0; i < m_children.size(); ++i) {
            if (m_children[i] == child) {
                m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
                return S_OK;
            }
        }
        return E_FAIL;
    }

    unsigned GetNumChildren() const { return static_cast<unsigned>(m_children.size()); }

protected:
    std::vector<T> m_children;
};
