// Export and import of candidate packages.
#include "game/candidate/CandidatePackage.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PathUtils.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/classCandidateFromFile.h"
#include "game/shell/CBXShell.h"
#include "platform/pugxml/XmlParser.h"
#include "platform/win32/PathResolver.h"

#ifndef BX_GAME_VERSION_TEXT
// Packs a candidate's file and its configuration file into one text file with marker lines, and
// takes such a file apart again. Both directions resolve the same three folders, check the base
// names that become paths, and write through temporary files that are renamed into place. Import
// reads the package, finds the configuration name, separates the two parts and parses both before
// it writes to the player's folders, so a refusal leaves them unchanged. The configuration name
// ties the steps together: it names both unpacked files and must equal the candidate's
// InternalName.
#define BX_GAME_VERSION_TEXT "1.0"
#endif

namespace {

constexpr int32_t kPackageVersion = 1;
constexpr size_t kMaxLine = 2047;

struct Folders {
    std::string candidates, configs, packages;
};

bool GetFolders(Folders& out)
{
    CBXShell* shell = GetBXShell();
    const char* candidates = shell ? shell->GetCandidatesFolder() : nullptr;
    // An empty folder has to fail here, because the other two paths would otherwise begin with a
    // backslash and point at the root of the current drive.
    if (!candidates || !*candidates) return false;
    out.candidates = candidates;
    out.configs = out.candidates + "\\Configs";
    out.packages = out.candidates + "\\Packages";
    return true;
}

// A name that can stand as a file's base name as it is: no folder, drive, "..", control
// characters or characters a file name cannot hold.
bool IsSafeBaseName(const std::string& name)
{
    if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
    std::string safe;
    // MakeSafeFileName delivers a cleaned copy, and the comparison at the end turns that cleaning
    // into a test: a name that would need changing is rejected, not silently renamed.
    if (!MakeSafeFileName(name.c_str(), safe, 1, nullptr, nullptr)) return false;
    // The bytes are taken as unsigned because a signed char from 0x80 up is negative, would
    // compare below 0x20 and would reject accented letters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return safe == name && name.find("..") == std::string::npos;
}

// The file name of a path without its folder and extension.
std::string BaseNameOf(const std::string& path)
{
    // The colon counts as a separator too, so "C:bob.png" gives "bob".
    const size_t cut = path.find_last_of("\\/:");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    const size_t dot = name.find_last_of('.');
    // Only the last extension goes, and a leading dot is no extension: "a.b.png" becomes "a.b",
    // while ".cfg" stays ".cfg".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// Reads in pieces of 64 KiB. The optional tooBig flag lets the caller tell an oversized file from
// one that could not be opened or read; on false the output may hold part of the text.
bool ReadWholeFile(const std::string& path, std::string& out, size_t limit, bool* tooBig)
{
    if (tooBig) *tooBig = false;
    FILE* f = bx_fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) {
        // Tested before the piece is appended, so the output never grows past the limit; a file of
        // exactly limit bytes still passes.
        if (out.size() + n > limit) {
            if (tooBig) *tooBig = true;
            std::fclose(f);
            return false;
        }
        out.append(buffer, n);
    }
    // fread returns 0 at the end of the file and on an error alike. Only ferror tells them apart,
    // and it has to be asked while the stream is still open.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Writes the bytes beside the target as a temporary file; its path, or empty on failure.
std::string WriteTemporary(const std::string& target, const std::string& bytes)
{
    // The temporary file lies in the target's own folder, so the later rename needs no copy
    // between volumes.
    const std::string temporary = target + ".tmp";
    FILE* f = bx_fopen(temporary.c_str(), "wb");
    if (!f) return {};
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose writes out what is still buffered, so a full disk may show only here. It stands first
    // in the condition so that the file is closed even when fwrite fell short; an open file could
    // not be removed on Windows.
    if (std::fclose(f) != 0 || !ok) {
        bx_remove(temporary.c_str());
        return {};
    }
    return temporary;
}

// The text between the first open tag and the close tag that follows it, when a line holds both.
bool TextBetween(std::string_view line, std::string_view open, std::string_view close, std::string& out)
{
    const size_t a = line.find(open);
    if (a == std::string_view::npos) return false;
    // The search starts behind the open tag, so a close tag earlier in the line is ignored.
    const size_t b = line.find(close, a + open.size());
    if (b == std::string_view::npos) return false;
    // For "<Config>bob</Config>" a is 0, the open tag has 8 characters and b is 11, which leaves
    // 11 - 0 - 8 = 3 characters, "bob".
    out.assign(line.substr(a + open.size(), b - a - open.size()));
    return true;
}

struct Line {
    std::string_view text;   // without its line end
    std::string_view whole;  // with it
};

// The views point into the given string, which must outlive the lines and stay unchanged. The
// whole parts joined in order give the input back byte for byte.
std::vector<Line> SplitLines(const std::string& bytes)
{
    std::vector<Line> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        // For "a\r\nb" the first round finds the newline at 2 and continues at 3: text "a", whole
        // "a\r\n". The last line has no newline and ends with the string.
        const size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos) end = bytes.size();
        size_t textEnd = end;
        // The comparison with the line's start keeps an empty line from looking at the byte in
        // front of it.
        if (textEnd > at && bytes[textEnd - 1] == '\r') --textEnd;
        lines.push_back({std::string_view(bytes).substr(at, textEnd - at), std::string_view(bytes).substr(at, next - at)});
        at = next;
    }
    return lines;
}

bool IsStockCandidate(const std::string& name, const Folders& folders)
{
    CCandidateFileList* list = CCandidateFileList::Get();
    if (!list) return false;
    classCandidateFromFile* existing = list->FindCandidate(name.c_str());
    if (!existing) return false;
    // A candidate of the installation or a mod: its file is not one of the player's.
    const std::string& source = existing->GetSourceFile();
    // A listed base entry counts as stock unless its source path begins with the player's
    // candidates folder. A player's own file under a base entry's name may therefore be replaced
    // by an import.
    const bool stock = list->GetBaseEntries().count(name) > 0 &&
                       (source.empty() || source.compare(0, folders.candidates.size(), folders.candidates) != 0);
    // Released after the answer is worked out, since source may refer to a string inside the
    // object.
    existing->Release();
    return stock;
}

// Returns the import's failure value, so a caller can log and leave in one statement.
int Refuse(const char* package, const char* reason)
{
    EchoDebugMessage("Candidate package %s refused: %s", package, reason);
    return 0;
}

} // namespace

int ExportCandidatePackage(classCandidateFromFile* candidate)
{
    if (!candidate) return 0;
    Folders folders;
    if (!GetFolders(folders)) {
        EchoDebugMessage("The candidates folder is not known: no package written");
        return 0;
    }
    // A definition loaded from a file is packed under that file's base name, which may differ from
    // its key; one without a source file goes by its key.
    const std::string fileName = candidate->GetSourceFile().empty() ? candidate->GetKey()
                                                                    : BaseNameOf(candidate->GetSourceFile());
    const std::string& config = candidate->GetConfig();
    // Both names are joined into paths below, so they are checked before the first path is built.
    if (!IsSafeBaseName(fileName) || !IsSafeBaseName(config)) {
        EchoDebugMessage("Candidate %s names no safe file (configuration %s): no package written", fileName.c_str(),
                         config.c_str());
        return 0;
    }
    const std::string candidatePath = folders.candidates + "\\" + fileName + ".candidatexml";
    const std::string configPath = folders.configs + "\\" + config + ".candidatecfgxml";
    // The editor may save the look of a candidate the new-candidate page has not written yet; that
    // page writes the package with the file, so there is nothing to pack and nothing went wrong.
    if (candidate->GetSourceFile().empty() && !bx_exists(candidatePath.c_str())) {
        EchoDebugMessage("Candidate %s is not saved yet: its package is written with it", fileName.c_str());
        return 0;
    }
    std::string candidateText, configText;
    const bool haveCandidate = ReadWholeFile(candidatePath, candidateText, kMaxCandidatePackageBytes, nullptr);
    if (!haveCandidate) EchoDebugMessage("The file %s could not be opened", candidatePath.c_str());
    // Read even when the candidate file failed, so that the log names each file that is missing.
    const bool haveConfig = ReadWholeFile(configPath, configText, kMaxCandidatePackageBytes, nullptr);
    if (!haveConfig) EchoDebugMessage("The file %s could not be opened", configPath.c_str());
    if (!haveCandidate || !haveConfig) return 0;

    char header[160];
    // Import skips exactly two lines in front of the candidate's text, this header and the begin
    // marker, so neither may grow by a line.
    std::snprintf(header, sizeof(header), "[BEGIN_CANDIDATE_PACKAGE] PACKAGE_VERSION=%ld  GAME_VERSION=%s\n",
                  static_cast<long>(kPackageVersion), BX_GAME_VERSION_TEXT);
    // Each end marker gets a newline in front of it because import drops the whole line that holds
    // a marker; a file without a final line end would otherwise lose its last line.
    std::string package = header;
    package += "[BEGIN_CANDIDATE_XML]\n";
    package += candidateText;
    package += "\n[END_CANDIDATE_XML]\n[BEGIN_CANDIDATE_CFG_XML]\n";
    package += configText;
    package += "\n[END_CANDIDATE_CFG_XML]\n[END_CANDIDATE_PACKAGE]\n";

    bx::path::CreateFolders(folders.packages.c_str());
    const std::string packagePath = folders.packages + "\\" + fileName + ".candidate";
    const std::string temporary = WriteTemporary(packagePath, package);
    // The package gets its name only once its bytes are completely written. When the write or the
    // rename fails, no temporary file is left behind.
    if (temporary.empty() || bx_rename(temporary.c_str(), packagePath.c_str()) != 0) {
        if (!temporary.empty()) bx_remove(temporary.c_str());
        EchoDebugMessage("The file %s could not be opened", packagePath.c_str());
        return 0;
    }
    return 1;
}

int ImportCandidatePackage(const char* packagePath, std::string* firstName, std::string* lastName)
{
    if (!packagePath) return 0;
    Folders folders;
    if (!GetFolders(folders)) return Refuse(packagePath, "the candidates folder is not known");

    std::string bytes;
    bool tooBig = false;
    if (!ReadWholeFile(packagePath, bytes, kMaxCandidatePackageBytes, &tooBig)) {
        if (tooBig) return Refuse(packagePath, "larger than 4 MiB");
        EchoDebugMessage("Failed to open file for importing: %s", packagePath);
        return 0;
    }
    // Names are checked as strings with a length but passed on as C strings, which stop at the
    // first NUL; without NUL bytes both forms are the same.
    if (bytes.find('\0') != std::string::npos) return Refuse(packagePath, "holds NUL bytes");

    // The lines refer into bytes, which must stay unchanged from here on; the copy kept at the end
    // is written from it as well.
    const std::vector<Line> lines = SplitLines(bytes);
    // The Config value is needed before the parts are split, because it decides the output names
    // and whether a stock candidate would be covered. The first line with both tags wins.
    std::string config;
    bool haveConfig = false;
    for (const Line& line : lines) {
        // A line longer than the reader's piece is searched piece by piece.
        for (size_t at = 0; at < line.text.size() && !haveConfig; at += kMaxLine)
            haveConfig = TextBetween(line.text.substr(at, kMaxLine), "<Config>", "</Config>", config);
        if (haveConfig) break;
    }
    if (!haveConfig) return Refuse(packagePath, "no Config line");
    if (!IsSafeBaseName(config)) return Refuse(packagePath, "the Config value is not a plain file name");
    if (IsStockCandidate(config, folders)) return Refuse(packagePath, "it names a stock candidate");

    // The candidate part: after the header and its begin marker, up to its end marker.
    std::string candidatePart, configPart, first, last;
    size_t i = 2;
    bool ended = false;
    for (; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.text.find("[END_CANDIDATE_XML]") != std::string_view::npos) {
            ended = true;
            // Steps behind the end marker, so that i stands on the configuration's begin marker.
            ++i;
            break;
        }
        std::string image;
        if (TextBetween(line.text, "<Image>", "</Image>", image)) {
            std::string safe;
            // Only the picture's base name survives: "D:\pics\bob.jpg" becomes
            // "Gfx\Candidates\bob.png". The rewritten element replaces the whole line, with
            // anything else that stood on it.
            const std::string base = BaseNameOf(image);
            if (!IsSafeBaseName(base)) return Refuse(packagePath, "the Image value is not a plain file name");
            candidatePart += "<Image>Gfx\\Candidates\\" + base + ".png</Image>\n";
        } else {
            // Copied with its original line end, so lines other than the image's pass through
            // unchanged.
            candidatePart.append(line.whole);
        }
        std::string text;
        // When a tag occurs on several lines, the last one wins; without one the name stays empty.
        if (TextBetween(line.text, "<FirstName>", "</FirstName>", text)) first = text;
        if (TextBetween(line.text, "<LastName>", "</LastName>", text)) last = text;
    }
    if (!ended) return Refuse(packagePath, "no end marker of the candidate");
    ++i;   // "[BEGIN_CANDIDATE_CFG_XML]"
    ended = false;
    for (; i < lines.size(); ++i) {
        if (lines[i].text.find("[END_CANDIDATE_CFG_XML]") != std::string_view::npos) {
            ended = true;
            break;
        }
        configPart.append(lines[i].whole);
    }
    if (!ended) return Refuse(packagePath, "no end marker of the configuration");

    // Both parts must be what our readers take: one Candidate named after its configuration,
    // one CandidateConfig.
    {
        pug::xml_parser parser;
        // Parses the text with the image line already rewritten, which is exactly what is written
        // to disk later.
        if (!parser.parse(candidatePart)) return Refuse(packagePath, "the candidate is not well-formed XML");
        // A candidate file: one Candidate, alone or as the only element of its file's root.
        pug::xml_node root = parser.document_element();
        // A root of another name is taken as a wrapper.
        if (root && std::strcmp(root.name(), "Candidate") != 0) {
            pug::xml_node only = root.first_child();
            while (only && !only.is_element()) only = only.next_sibling();
            // A second element in the wrapper makes the root null and so refuses the package: one
            // Candidate passes, two do not. Nodes that are not elements do not count.
            pug::xml_node more = only ? only.next_sibling() : pug::xml_node();
            while (more && !more.is_element()) more = more.next_sibling();
            root = more ? pug::xml_node() : only;
        }
        // Catches an absent root, an empty wrapper and a wrapper whose single element has another
        // name.
        if (!root || std::strcmp(root.name(), "Candidate") != 0)
            return Refuse(packagePath, "the candidate part is not one Candidate");
        // A missing attribute is refused too, whether it reads as null or as empty text, because
        // config cannot be empty here.
        const char* internalName = root.attribute("InternalName").value();
        if (!internalName || config != internalName)
            return Refuse(packagePath, "the Config value is not the candidate's InternalName");
    }
    {
        pug::xml_parser parser;
        if (!parser.parse(configPart)) return Refuse(packagePath, "the configuration is not well-formed XML");
        pug::xml_node root = parser.document_element();
        // No wrapper is accepted here, unlike for the candidate, and no further node may follow
        // the root.
        if (!root || std::strcmp(root.name(), "CandidateConfig") != 0 || root.next_sibling())
            return Refuse(packagePath, "the configuration part is not one CandidateConfig");
    }

    // Both files or none.
    bx::path::CreateFolders(folders.candidates.c_str());
    bx::path::CreateFolders(folders.configs.c_str());
    // Both files are named after the Config value, whatever the package file itself is called.
    const std::string candidateOut = folders.candidates + "\\" + config + ".candidatexml";
    const std::string configOut = folders.configs + "\\" + config + ".candidatecfgxml";
    const std::string candidateTemp = WriteTemporary(candidateOut, candidatePart);
    // Skipped when the first temporary file failed, so on failure at most the candidate's has to
    // be removed.
    const std::string configTemp = candidateTemp.empty() ? std::string() : WriteTemporary(configOut, configPart);
    if (candidateTemp.empty() || configTemp.empty()) {
        if (!candidateTemp.empty()) bx_remove(candidateTemp.c_str());
        EchoDebugMessage("Failed to open file for writing: %s  (check file/folder permissions)",
                         (candidateTemp.empty() ? candidateOut : configOut).c_str());
        return 0;
    }
    // Asked before the renames, because afterwards a file of this name exists in either case.
    const bool replaced = bx_exists(candidateOut.c_str());
    const std::string backup = candidateOut + ".old";
    if (replaced) bx_rename(candidateOut.c_str(), backup.c_str());
    if (bx_rename(candidateTemp.c_str(), candidateOut.c_str()) != 0 ||
        bx_rename(configTemp.c_str(), configOut.c_str()) != 0) {
        bx_remove(candidateTemp.c_str());
        bx_remove(configTemp.c_str());
        if (replaced) bx_rename(backup.c_str(), candidateOut.c_str());
        else bx_remove(candidateOut.c_str());
        EchoDebugMessage("Failed to open file for writing: %s  (check file/folder permissions)", candidateOut.c_str());
        return 0;
    }
    if (replaced) {
        bx_remove(backup.c_str());
        EchoDebugMessage("Candidate package %s replaced the custom candidate %s", packagePath, config.c_str());
    }

    // Keep a copy among the packages; a failed copy (the package is already there) is no error.
    const std::string packageName = BaseNameOf(packagePath);
    // A package whose own file name fails the check is still imported; it just is not copied.
    if (IsSafeBaseName(packageName)) {
        bx::path::CreateFolders(folders.packages.c_str());
        const std::string copy = folders.packages + "\\" + packageName + ".candidate";
        // The copy holds the bytes as they were read, with the original image line.
        const std::string temporary = WriteTemporary(copy, bytes);
        if (!temporary.empty() && bx_rename(temporary.c_str(), copy.c_str()) != 0) bx_remove(temporary.c_str());
    }
    // Set only on success, so a refused package leaves the caller's strings alone. Either pointer
    // may be null.
    if (firstName) *firstName = first;
    if (lastName) *lastName = last;
    return 1;
}
