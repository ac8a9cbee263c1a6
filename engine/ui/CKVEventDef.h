// One EVENT block of a layout definition: the look of an object in one state.
#pragma once

#include <string>
#include <vector>

#include "engine/foundation/CPropertyBucket.h"

// Properties are the block's key/value lines (keys exact, the first of a key counts); the
// name is the property EVENTID. Lines between TEXT and !TEXT are kept as text lines.
class CKVEventDef : public CPropertyBucket {
public:
    CKVEventDef() = default;
    CKVEventDef(const CKVEventDef&) = delete;
    CKVEventDef& operator=(const CKVEventDef&) = delete;

    const char* GetName() const { return GetString("EVENTID", static_cast<const char*>(nullptr)); }
    void AddTextLine(const std::string& line) { m_textLines.push_back(line); }
    const std::vector<std::string>& GetTextLines() const { return m_textLines; }

private:
    std::vector<std::string> m_textLines;
};
