// The client's localized messages: the response texts and error texts of "Norvask.xml" in the
// language the application's registry key names, and their lookups.
#include "client/core/QPL_CLIENT.h"

#include <cstring>
#include <sys/stat.h>

#include "client/core/RecordXml.h"
#include "client/core/ServiceReplies.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/XmlNodeText.h"
#include "platform/pugxml/XmlParser.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"

namespace {

// A message file larger than this, or holding more entries, is not taken whole.
constexpr off_t kMaxMessageFileBytes = 16 << 20;
// Both sections draw on this one limit, since the loader's count runs on from responses into
// errors: 15000 responses would leave room for 5000 errors.
constexpr size_t kMaxMessages = 20000;

// Returns an empty string when the key cannot be opened or the value is missing, too long or not
// REG_SZ; the loader then falls back to English.
std::u16string ReadLanguage(const std::u16string& applicationKey)
{
    HKEY key = nullptr;
    std::u16string language;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, applicationKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return language;
    char16_t buffer[260] = {};
    // One character is held back, so the zeroed buffer stays terminated whatever the registry
    // writes: 520 bytes less 2 leaves 518, or 259 characters.
    DWORD size = sizeof buffer - sizeof(char16_t);
    DWORD type = 0;
    const LONG status = RegQueryValueExW(key, u"Language", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    if (status == ERROR_SUCCESS && type == REG_SZ) {
        // The size comes back in bytes and may count a stored terminator. "English" saved with one
        // gives 16 bytes, so 8 units, and the loop below trims that to 7.
        language.assign(buffer, size / sizeof(char16_t));
        while (!language.empty() && language.back() == u'\0')
            language.pop_back();
    } else if (status == ERROR_MORE_DATA) {
        TimeStampedDebugMessage("QPL: the registry value Language is longer than 259 characters; ignored");
    }
    RegCloseKey(key);
    return language;
}

// A named value of an element: its child element's text, else its attribute.
bool ReadProperty(pug::xml_node element, const char* name, std::u16string& out)
{
    const pug::xml_node child = element.child(name);
    // A child element wins over an attribute of the same name even when its text is empty; the
    // result is then true with an empty out.
    if (!child.empty()) {
        out = records::ElementText(child);
        return true;
    }
    if (element.has_attribute(name)) {
        out = ToUtf16(element.attribute(name).value());
        return true;
    }
    out.clear();
    return false;
}

// Looks at the root's direct children and takes the first match, comparing the language case by
// case. With no match the null node has no children, so the caller's loop runs zero times.
pug::xml_node FindSection(pug::xml_node root, const char* name, const std::string& language)
{
    for (pug::xml_node n = root.first_child(); !n.empty(); n = n.next_sibling())
        if (n.is_element() && std::strcmp(n.name(), name) == 0 && n.has_attribute("Language") &&
            language == n.attribute("Language").value())
            return n;
    return pug::xml_node();
}

} // namespace

// Fills both tables once. The lock is held for the check and for the final swap but not while the
// file is read, so look-ups from other threads do not wait on the disk.
void QPL_CLIENT::LoadLocalizedMessages()
{
    {
        std::lock_guard<std::mutex> hold(m_messagesLock);
        if (!m_responseMessages.empty() || !m_errorMessages.empty())
            return;
    }
    // Returning here leaves both tables empty, so a later call made after the key is known still
    // loads them.
    if (m_appData.RegistryKey.empty())
        return;
    std::u16string language = ReadLanguage(m_appData.RegistryKey);
    if (language.empty())
        language = u"English";
    const std::u16string path = m_appData.MessageFolder + u"\\Norvask.xml";
    TimeStampedDebugMessage("loading file %s", ToUtf8(path.c_str()).c_str());

    pug::xml_parser parser;
    std::string resolved;
    struct stat info {};
    // The size is tested before parsing, so an oversized file is turned away without being read
    // into memory.
    const bool found = bx::path::ResolveExisting(ToUtf8(path.c_str()).c_str(), resolved) &&
                       stat(resolved.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxMessageFileBytes;
    if (!found || !parser.parse_file(resolved.c_str())) {
        TimeStampedDebugMessage("Failed to load XML file");
        // There is no return here: the steps below run on the reset parser. If they yield nothing,
        // the swap leaves the tables empty and the next call tries again.
        parser.reset();
    }

    std::map<int32_t, std::u16string> responses;
    std::map<std::u16string, std::u16string> errors;
    const std::string wanted = ToUtf8(language.c_str());
    const pug::xml_node root = parser.document_element();
    size_t count = 0;
    const pug::xml_node responseSection = FindSection(root, "ResponseMessages", wanted);
    for (pug::xml_node r = responseSection.first_child(); !r.empty() && count < kMaxMessages; r = r.next_sibling()) {
        if (!r.is_element() || std::strcmp(r.name(), "Response") != 0)
            continue;
        std::u16string codeText, message;
        int32_t code = 0;
        if (!ReadProperty(r, "Code", codeText) || !ParseResponseCodeText(codeText, code))
            continue;
        // The result is ignored on purpose: a response without a message is stored as empty text,
        // which GetResponseMessageForCode reports as not found.
        ReadProperty(r, "Message", message);
        // A code listed twice keeps its last message, though both entries count towards the limit.
        responses[code] = message;
        ++count;
    }
    const pug::xml_node errorSection = FindSection(root, "ErrorMessages", wanted);
    for (pug::xml_node e = errorSection.first_child(); !e.empty() && count < kMaxMessages; e = e.next_sibling()) {
        if (!e.is_element() || std::strcmp(e.name(), "Error") != 0 || !e.has_attribute("ID"))
            continue;
        const pug::xml_node messageElement = e.child("Message");
        const std::u16string text = messageElement.empty() ? std::u16string() : records::ElementText(messageElement);
        // Skipping empty texts keeps the key out of the table, so GetLocalizedMessage can still
        // use its caller's default.
        if (text.empty())
            continue;
        errors[ToUtf16(e.attribute("ID").value())] = text;
        ++count;
    }
    if (count >= kMaxMessages)
        TimeStampedDebugMessage("QPL: Norvask.xml holds more than %zu messages; the rest is ignored", kMaxMessages);

    std::lock_guard<std::mutex> hold(m_messagesLock);
    // Checked again because another thread may have loaded the tables while this one was reading;
    // the first to finish wins and the later result is dropped.
    if (m_responseMessages.empty() && m_errorMessages.empty()) {
        m_responseMessages.swap(responses);
        m_errorMessages.swap(errors);
    }
}

// The extra two places are for the headings. Texts follow in map order, responses by ascending
// code and errors by key, without the codes or keys themselves.
void QPL_CLIENT::ListLocalizedMessages(std::vector<std::u16string>& out) const
{
    std::lock_guard<std::mutex> hold(m_messagesLock);
    out.clear();
    out.reserve(m_responseMessages.size() + m_errorMessages.size() + 2);
    out.push_back(u"Localized responses:\n\n");
    for (const auto& [code, text] : m_responseMessages)
        out.push_back(text);
    out.push_back(u"\nLocalized errors:\n\n");
    for (const auto& [key, text] : m_errorMessages)
        out.push_back(text);
}

bool QPL_CLIENT::GetResponseMessageForCode(int32_t code, std::u16string& out) const
{
    out.clear();
    std::lock_guard<std::mutex> hold(m_messagesLock);
    const auto it = m_responseMessages.find(code);
    if (it != m_responseMessages.end())
        out = it->second;
    return !out.empty();
}

// The default serves a key that is not in the table. The key must not be the same string as out,
// because out is cleared before the look-up.
bool QPL_CLIENT::GetLocalizedMessage(const std::u16string& key, std::u16string& out, const char16_t* defaultText) const
{
    out.clear();
    {
        std::lock_guard<std::mutex> hold(m_messagesLock);
        const auto it = m_errorMessages.find(key);
        if (it != m_errorMessages.end()) {
            out = it->second;
            return !out.empty();
        }
    }
    if (defaultText)
        out = defaultText;
    return !out.empty();
}
