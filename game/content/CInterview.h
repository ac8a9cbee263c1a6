// A forum's interview lines: the host's intro and outro lines, in file order.
#pragma once

#include <string>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"

class CInterview : public CCoreRefCount {
public:
    void AddIntro(const char* text) { m_intros.emplace_back(text ? text : ""); }
    void AddOutro(const char* text) { m_outros.emplace_back(text ? text : ""); }
    // The line, or null when the index is not below the count.
    const char* GetIntro(size_t index) const { return index < m_intros.size() ? m_intros[index].c_str() : nullptr; }
    const char* GetOutro(size_t index) const { return index < m_outros.size() ? m_outros[index].c_str() : nullptr; }
    size_t GetIntroCount() const { return m_intros.size(); }
    size_t GetOutroCount() const { return m_outros.size(); }

private:
    std::vector<std::string> m_intros;
    std::vector<std::string> m_outros;
};
