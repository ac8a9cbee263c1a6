// Keeps secret values (passwords) out of log lines.
#include "engine/foundation/Redaction.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Replaces secret values with kRedactedText in text meant for a log. RedactCommandLine hides the
// word that follows a secret option, and RedactKeyValueText hides what follows the '=' of a secret
// name. Both split the text into pieces, ask IsSecretNameN about the names and copy the separators
// unchanged. The names sit in one process-wide list guarded by g_namesMutex, so a name has to be
// added before the text that needs it is redacted.
std::mutex g_namesMutex;

std::vector<std::string>& SecretNames()
{
    // Built at first use, so a name can be added even during static initialisation. Callers hold
    // g_namesMutex while they use the reference.
    static std::vector<std::string> names{"PASSWORD"};
    return names;
}

bool EqualNoCase(const char* a, size_t length, const std::string& b)
{
    if (length != b.size()) return false;
    for (size_t i = 0; i < length; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

bool IsSecretNameN(const char* name, size_t length)
{
    while (length && (*name == '-' || *name == '/')) {
        ++name;
        --length;
    }
    std::lock_guard<std::mutex> guard(g_namesMutex);
    for (const std::string& secret : SecretNames())
        if (EqualNoCase(name, length, secret)) return true;
    return false;
}

}  // namespace

bool IsSecretName(const char* name)
{
    return name && IsSecretNameN(name, std::strlen(name));
}

void AddSecretName(const char* name)
{
    if (!name || !*name || IsSecretName(name)) return;
    // IsSecretName has released the mutex by now; std::mutex is not recursive, so calling it under
    // this guard would deadlock.
    std::lock_guard<std::mutex> guard(g_namesMutex);
    SecretNames().emplace_back(name);
}

std::string RedactSecretValue(const char* value)
{
    return (value && *value) ? std::string(kRedactedText) : std::string();
}

std::string RedactCommandLine(const char* text)
{
    if (!text) return {};
    std::string out;
    const size_t n = std::strlen(text);
    size_t i = 0;
    bool redactNext = false;
    while (i < n) {
        if (text[i] == ' ' || text[i] == '\t') {
            out += text[i++];
            continue;
        }
        // One word: a quoted value runs to its closing quote (or the end).
        size_t end = i;
        if (text[i] == '"') {
            end = i + 1;
            while (end < n && text[end] != '"') ++end;
            if (end < n) ++end;
        } else {
            while (end < n && text[end] != ' ' && text[end] != '\t') ++end;
        }
        const bool isOption = text[i] == '-' || text[i] == '/';
        // A word starting with '-' counts as the next option and is copied, while one starting
        // with '/' is still taken as the value. In "-PASSWORD /x" the "/x" is hidden.
        if (redactNext && !(isOption && text[i] == '-')) {
            out += kRedactedText;
            redactNext = false;
        } else {
            out.append(text + i, end - i);
            redactNext = IsSecretNameN(text + i, end - i);
        }
        i = end;
    }
    return out;
}

std::string RedactKeyValueText(const char* text)
{
    if (!text) return {};
    std::string out;
    const size_t n = std::strlen(text);
    auto isSeparator = [](char c) { return c == '&' || c == ';' || c == ',' || c == ' ' || c == '\t' || c == '\n'; };
    size_t i = 0;
    while (i < n) {
        if (isSeparator(text[i])) {
            out += text[i++];
            continue;
        }
        size_t end = i;
        while (end < n && !isSeparator(text[end])) ++end;
        const char* eq = static_cast<const char*>(std::memchr(text + i, '=', end - i));
        if (eq && IsSecretNameN(text + i, static_cast<size_t>(eq - (text + i)))) {
            out.append(text + i, static_cast<size_t>(eq - (text + i)) + 1);
            // An empty value stays visibly empty: "PASSWORD=" is copied as it is, while
            // "PASSWORD=x&id=5" becomes "PASSWORD=********&id=5".
            if (eq + 1 < text + end) out += kRedactedText;
        } else {
            out.append(text + i, end - i);
        }
        i = end;
    }
    return out;
}
