// Internal to this layer: one registry hive as a text file, loaded whole and saved atomically.
//
// File format (UTF-8 text, one item a line):
//   BXREG 1
//   [SOFTWARE\Velmora\Some Key]
//   "Name"=sz:"text with \\ and \" escaped"
//   "Count"=dword:0000002a
//   "Blob"=hex(3):01,02,ff
// Text values are kept as Windows keeps them, in UTF-16; "sz:" shows a well-formed,
// terminated REG_SZ readably, anything else is written as hex bytes of its type.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"

namespace bx::win32 {

struct RegistryValue {
    std::string name;            // as first written (UTF-8)
    DWORD type = 0;
    std::vector<uint8_t> data;
};

struct RegistryKey {
    std::string path;            // as first written, components joined by '\'
    std::vector<RegistryValue> values;   // in the order they were created
};

class RegistryHive {
public:
    // Case-blind identity of a key path or value name.
    static std::u32string Fold(const std::string& text);
    // Joins and tidies a key path: separators collapsed, no leading or trailing '\'.
    static std::string Normalize(const std::string& path);

    bool parse(const std::string& text);          // false: not a hive file (keys kept so far)
    std::string serialize() const;

    RegistryKey* find(const std::string& path);
    // Creates the key and every missing parent; `created` tells whether the key itself was new.
    RegistryKey& create(const std::string& path, bool& created);
    // Direct subkeys' names (last component), sorted without regard to case.
    std::vector<std::string> subkeys(const std::string& path) const;
    bool erase(const std::string& path);          // the key and everything below it

    static RegistryValue* findValue(RegistryKey& key, const std::string& name);

private:
    std::map<std::u32string, RegistryKey> keys_;  // by folded path; the root "" always exists
};

} // namespace bx::win32
