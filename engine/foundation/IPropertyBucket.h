// Interface of a store of named values kept as text: texts, integers, doubles, 64-bit
// integers, truth values and colours, converted on the way in and out.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/BxChar.h"
#include "platform/win32/WinTypes.h"

class IPropertyBucket {
public:
    virtual ~IPropertyBucket() = default;

    // Always inserts a new entry (an existing key gets a further one, after those it has).
    virtual void AddString(const BXCHAR* key, const BXCHAR* text) = 0;
    virtual void AddInt(const BXCHAR* key, int32_t value) = 0;          // "%ld"
    virtual void AddDouble(const BXCHAR* key, double value) = 0;        // "%lf" (six decimals)
    virtual void AddInt64(const BXCHAR* key, int64_t value) = 0;        // decimal
    virtual void AddBool(const BXCHAR* key, bool value) = 0;            // "true" / "false"
    // Lookups read the first (earliest inserted) entry of a key.
    virtual BXString& GetString(const BXCHAR* key, BXString& out) const = 0;   // empty when missing
    // The stored text (valid until the bucket changes), or the default when the key is missing.
    virtual const BXCHAR* GetString(const BXCHAR* key, const BXCHAR* defaultText) const = 0;
    // Every text of the key in insertion order; their number.
    virtual int GetStrings(const BXCHAR* key, std::vector<BXString>& out) const = 0;
    virtual double GetDouble(const BXCHAR* key, double defaultValue) const = 0;
    virtual int32_t GetInt(const BXCHAR* key, int32_t defaultValue) const = 0;
    virtual int64_t GetInt64(const BXCHAR* key, int64_t defaultValue) const = 0;
    // The default when the key is missing or its text empty; else true for 'T', 't' or '1' first.
    virtual bool GetBool(const BXCHAR* key, bool defaultValue) const = 0;
    // Replaces the first entry's text (true) or adds the key (false).
    virtual bool SetString(const BXCHAR* key, const BXCHAR* text) = 0;
    virtual bool SetDouble(const BXCHAR* key, double value) = 0;
    virtual bool SetInt(const BXCHAR* key, int32_t value) = 0;
    virtual bool SetInt64(const BXCHAR* key, int64_t value) = 0;
    virtual bool SetBool(const BXCHAR* key, bool value) = 0;
    virtual bool HasProperty(const BXCHAR* key) const = 0;
    // Removes every entry of the key; true when one was removed.
    virtual bool RemoveProperty(const BXCHAR* key) = 0;
    // A packed colour A·2^24 + R·2^16 + G·2^8 + B from "n" or "r,g,b[,a]" texts.
    virtual DWORD GetColor(const BXCHAR* key, DWORD defaultColor) const = 0;
    virtual void AddColor(const BXCHAR* key, BYTE red, BYTE green, BYTE blue, BYTE alpha) = 0;
    virtual bool SetColor(const BXCHAR* key, BYTE red, BYTE green, BYTE blue, BYTE alpha) = 0;
    // Reserved; no bucket answers anything but null.
    virtual void* QueryExtension(void* what) { (void)what; return nullptr; }
};
