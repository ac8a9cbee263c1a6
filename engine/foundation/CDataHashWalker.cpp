// Data checksums over the canonical text of XML documents.
#include "engine/foundation/CDataHashWalker.h"

#include <algorithm>
#include <locale>
#include <map>
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/trim.hpp>

#include "engine/foundation/DataDigest.h"
#include "engine/foundation/FileIndex.h"
#include "engine/foundation/XmlText.h"
#include "platform/pugxml/XmlParser.h"
#include "platform/win32/Files.h"

namespace {

// Reduces XML documents to digests of their name=value text. The walker turns a parsed tree into
// one canonical string, which is digested for a single document; for a set of files the digests
// are joined in path order and digested once more. The walker only points to the exclusion list
// and the output string, so both must be ready before the walk and outlive it.
bool Contains(const std::vector<std::string>& list, const char* name)
{
    for (const std::string& s : list)
        if (s == name) return true;
    return false;
}

} // namespace

bool CDataHashWalker::IsExcluded(const char* name) const { return m_exclusions && Contains(*m_exclusions, name); }

bool CDataHashWalker::for_each(pug::xml_node& node)
{
    // An element without child nodes is passed over together with its attributes. Returning true
    // keeps the walk going.
    if (!node.is_element() || !node.has_child_nodes()) return true;
    if (const char* text = node.child_value()) {
        // The exclusion covers this element's own text only: its attributes below are still tested
        // by their own names, and so are its child elements when the walk reaches them.
        if (!IsExcluded(node.name())) {
            // Nothing separates one pair from the next: an element Name holding abc with an
            // attribute id of 7 gives Name=abcid=7.
            m_canonical->append(node.name());
            m_canonical->push_back('=');
            m_canonical->append(text);
        }
    }
    for (pug::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (!a.has_name() || !a.has_value() || IsExcluded(a.name())) continue;
        m_canonical->append(a.name());
        m_canonical->push_back('=');
        m_canonical->append(a.value());
    }
    return true;
}

const std::vector<std::string>& FixedChecksumExclusions()
{
    static const std::vector<std::string> names = {"NoParse", "Ignore", "Translate", "DataChecksum", "FileHash"};
    return names;
}

void CollectChecksumIgnoreList(const pug::xml_node& document, std::vector<std::string>& list)
{
    pug::xml_node checksum = document.first_child().first_element_by_name("DataChecksum");
    // Without a DataChecksum element the node is empty and has no children, so the list gets just
    // the fixed names.
    pug::xml_node ignore = checksum.has_child_nodes() ? checksum.first_element_by_name("Ignore") : pug::xml_node();
    if (ignore.has_child_nodes()) {
        if (const char* text = ignore.child_value()) {
            const std::string names(text);
            size_t start = 0;
            for (;;) {
                const size_t comma = names.find(',', start);
                // The second argument is a length, hence comma minus start. "A, B" gives A and B
                // once trimmed; "A," gives A and an empty name.
                std::string piece = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                boost::algorithm::trim_if(piece, boost::algorithm::is_space(std::locale::classic()));
                list.push_back(piece);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
    }
    for (const std::string& fixed : FixedChecksumExclusions())
        if (!Contains(list, fixed.c_str())) list.push_back(fixed);
}

void HashDocumentText(const pug::xml_node& document, const std::vector<std::string>& exclusions, std::string& canonical)
{
    CDataHashWalker walker(&exclusions, &canonical);
    document.traverse(walker);
}

void ComputeDocumentHash(const pug::xml_node& document, BXString& digestText)
{
    pug::xml_node top = document.first_child();
    // Returning here leaves digestText as it was, so AppendDataFileHashText, which passes an empty
    // text, appends nothing for such a document.
    if (!top || !top.has_child_nodes()) return;
    std::vector<std::string> exclusions;
    CollectChecksumIgnoreList(document, exclusions);
    std::string canonical;
    HashDocumentText(document, exclusions, canonical);
    std::string text;
    DigestToText(canonical.data(), canonical.size(), text);
    digestText = BxTextFromXml(text);
}

void AppendDataFileHashText(const BXCHAR* path, BXString& text)
{
    const std::string file = XmlTextFrom(path);
    if (file.empty() || !PathFileExistsA(file.c_str())) return;
    pug::xml_parser parser;
    const pug::xml_parse_result result = parser.parse_file(file.c_str());
    if (result.status != pug::status_ok && result.status != pug::status_malformed) return;
    BXString digest;
    ComputeDocumentHash(parser.document(), digest);
    text += digest;
}

std::string NormalizeDataSetPath(const std::string& path, const std::string& baseFolder)
{
    auto normalize = [](const std::string& in) {
        std::string out;
        out.reserve(in.size());
        for (char c : in) {
            if (c == '\\') c = '/';
            // Tested after the backslash conversion, so mixed runs of separators collapse too:
            // Data\\/x.xml gives DATA/X.XML.
            if (c == '/' && !out.empty() && out.back() == '/') continue;
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            out.push_back(c);
        }
        return out;
    };
    std::string key = normalize(path);
    const std::string base = normalize(baseFolder);
    if (!base.empty()) {
        const size_t at = key.find(base);
        // Drops what precedes the base but keeps the base: C:\Game\Data\a.xml with the base Data
        // becomes DATA/A.XML. A path that lacks the base keeps its full normalized form.
        if (at != std::string::npos) key.erase(0, at);
    }
    return key;
}

void ComputeDataSetHash(const BXCHAR* folder, const BXCHAR* baseFolder, const std::vector<BXString>& masks,
                        const std::vector<BXString>& excludedPaths, BXString& digestText)
{
    const std::string root = XmlTextFrom(folder);
    const std::string base = XmlTextFrom(baseFolder);
    std::vector<std::string> patterns;
    for (const BXString& m : masks) {
        std::string mask = XmlTextFrom(m);
        // An empty mask becomes "*" instead of dropping out.
        if (mask.empty() || mask[0] != '*') mask.insert(mask.begin(), '*');
        patterns.push_back(mask);
    }
    if (patterns.empty()) patterns.push_back("*xml");

    // Keyed by the normalized relative path: one entry per file, in an order no listing or
    // hash collision can change.
    std::map<std::string, std::string> files;
    if (!root.empty()) {
        for (const std::string& mask : patterns) {
            // The key serves ordering and exclusion; the value keeps the path as found, which is
            // the one opened below. A file that matches two masks just overwrites its own entry.
            WalkDataFolders(root, mask, [&](const std::string& f) { files[NormalizeDataSetPath(f, base)] = f; });
        }
    }
    // Excluded paths get the same normalization, so their case and slash style need not match
    // those of the listing.
    for (const BXString& excluded : excludedPaths) files.erase(NormalizeDataSetPath(XmlTextFrom(excluded), base));

    BXString all;
    for (const auto& entry : files) {
        const BXString path = BxTextFromXml(entry.second);
        // A file that is missing or cannot be parsed adds nothing, so the set's digest is then the
        // same as without that file.
        AppendDataFileHashText(path.c_str(), all);
    }
    // Runs for an empty set as well: digestText is then replaced by the digest of the empty text.
    const std::string allText = XmlTextFrom(all);
    std::string text;
    DigestToText(allText.data(), allText.size(), text);
    digestText = BxTextFromXml(text);
}
