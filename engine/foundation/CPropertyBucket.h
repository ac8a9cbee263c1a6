// The property bucket: an ordered multimap from key to value text.
#pragma once

#include <map>

#include "engine/foundation/IPropertyBucket.h"

class MemBuffer;

// Keys are compared exactly (byte or unit order); several entries may share a key and keep
// their insertion order.
class CPropertyBucket : public IPropertyBucket {
public:
    using Entries = std::multimap<BXString, BXString>;

    CPropertyBucket() = default;
    CPropertyBucket(const CPropertyBucket&) = default;
    CPropertyBucket& operator=(const CPropertyBucket&) = default;
    ~CPropertyBucket() override = default;

    void AddString(const BXCHAR* key, const BXCHAR* text) override;
    void AddInt(const BXCHAR* key, int32_t value) override;
    void AddDouble(const BXCHAR* key, double value) override;
    void AddInt64(const BXCHAR* key, int64_t value) override;
    void AddBool(const BXCHAR* key, bool value) override;
    BXString& GetString(const BXCHAR* key, BXString& out) const override;
    const BXCHAR* GetString(const BXCHAR* key, const BXCHAR* defaultText) const override;
    int GetStrings(const BXCHAR* key, std::vector<BXString>& out) const override;
    double GetDouble(const BXCHAR* key, double defaultValue) const override;
    int32_t GetInt(const BXCHAR* key, int32_t defaultValue) const override;
    int64_t GetInt64(const BXCHAR* key, int64_t defaultValue) const override;
    bool GetBool(const BXCHAR* key, bool defaultValue) const override;
    bool SetString(const BXCHAR* key, const BXCHAR* text) override;
    bool SetDouble(const BXCHAR* key, double value) override;
    bool SetInt(const BXCHAR* key, int32_t value) override;
    bool SetInt64(const BXCHAR* key, int64_t value) override;
    bool SetBool(const BXCHAR* key, bool value) override;
    bool HasProperty(const BXCHAR* key) const override;
    bool RemoveProperty(const BXCHAR* key) override;
    DWORD GetColor(const BXCHAR* key, DWORD defaultColor) const override;
    void AddColor(const BXCHAR* key, BYTE red, BYTE green, BYTE blue, BYTE alpha) override;
    bool SetColor(const BXCHAR* key, BYTE red, BYTE green, BYTE blue, BYTE alpha) override;

    // Appends the entries stored in the buffer: a 32-bit count, then key and value texts in
    // MemBuffer's string form (UTF-8). Reading stops where the buffer runs out.
    virtual void ReadFromBuffer(MemBuffer* buffer);
    // Writes every entry in key order (equal keys in insertion order).
    virtual void WriteToBuffer(MemBuffer* buffer) const;

    // Splits a definition line at its first blank (else its first '=') into key and value; a
    // line with neither is both key and value. Null does nothing.
    void AddPropertyLine(const BXCHAR* line);
    void Clear() { m_entries.clear(); }

    size_t GetCount() const { return m_entries.size(); }
    const Entries& GetEntries() const { return m_entries; }

    // The integer and colour packing the typed operations use.
    static DWORD PackColor(BYTE red, BYTE green, BYTE blue, BYTE alpha);
    static DWORD ParseColor(const BXString& text);

protected:
    Entries m_entries;
};
