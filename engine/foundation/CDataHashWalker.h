// Data checksums: the canonical name=value text of an XML document and the digest texts of
// documents, files and sets of files.
#pragma once

#include <string>
#include <vector>

#include "engine/foundation/BxChar.h"
#include "platform/pugxml/XmlNode.h"
#include "platform/pugxml/XmlTreeWalker.h"

// Builds the canonical text: for every element that holds something, its name "=" its text
// (when its first child is text), then name "=" value of each attribute, in document order,
// leaving out names of the exclusion list (compared byte for byte).
class CDataHashWalker : public pug::xml_tree_walker {
public:
    CDataHashWalker(const std::vector<std::string>* exclusions, std::string* canonical)
        : m_exclusions(exclusions), m_canonical(canonical) {}

    bool begin(pug::xml_node& node) override { (void)node; return true; }
    bool for_each(pug::xml_node& node) override;
    bool end(pug::xml_node& node) override { (void)node; return true; }

private:
    bool IsExcluded(const char* name) const;

    const std::vector<std::string>* m_exclusions;
    std::string* m_canonical;
};

// The names that never take part ("NoParse", "Ignore", "Translate", "DataChecksum",
// "FileHash").
const std::vector<std::string>& FixedChecksumExclusions();

// The exclusion list of a document: the comma-separated names of its first
// DataChecksum/Ignore element (each trimmed), then the fixed names it does not yet hold.
void CollectChecksumIgnoreList(const pug::xml_node& document, std::vector<std::string>& list);

// The canonical text of a whole document (UTF-8, the decoded texts of the tree).
void HashDocumentText(const pug::xml_node& document, const std::vector<std::string>& exclusions,
                      std::string& canonical);

// Sets the digest text of a parsed document; leaves it unchanged when the document has no
// element that holds anything.
void ComputeDocumentHash(const pug::xml_node& document, BXString& digestText);

// Parses the file and appends its 40-character digest text; a missing or unreadable file
// appends nothing. A malformed file contributes the digest of what the parser read.
void AppendDataFileHashText(const BXCHAR* path, BXString& text);

// The digest text of a set of files: every file below the folder (subfolders included) that
// matches one of the masks (each prefixed with '*' when it lacks one; "*xml" when none are
// given), less the excluded paths, taken in the order of their paths relative to the base
// folder (from its first occurrence in the path, case-folded, '/' separators), each file's
// digest text appended to one text, and the digest text of that.
void ComputeDataSetHash(const BXCHAR* folder, const BXCHAR* baseFolder, const std::vector<BXString>& masks,
                        const std::vector<BXString>& excludedPaths, BXString& digestText);

// The key ComputeDataSetHash orders a path by.
std::string NormalizeDataSetPath(const std::string& path, const std::string& baseFolder);
