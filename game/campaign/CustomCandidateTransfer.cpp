// Custom candidate transfer: building, sending and safely storing candidate files, portraits
// and appearance configurations exchanged between the machines of a network game.
#include "game/campaign/CustomCandidateTransfer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <variant>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PathUtils.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/ContentFactories.h"
#include "game/content/classCandidateFromFile.h"
#include "game/shell/CBasicGameShell.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "platform/pugxml/XmlParser.h"
#include "platform/win32/Files.h"
#include "platform/win32/PathResolver.h"

namespace {

// Moves a custom candidate between two machines as three records (portrait, configuration,
// definition) and stores arrivals in the current match's folder. Sending reads each file and wraps
// it in a game message. A receipt passes CheckRecord and a content check, gets its path from
// MakeReceivedFilePath, is written by StoreWithinLimits and then enters a look-up map or the
// candidate list. The match name, maps and byte count share one lock, which functions ending in
// Locked expect to be held. Ending a match only forgets it; its folder stays until a clean-up
// finds no saved game naming it.
constexpr size_t kMaxNameLength = 100;   // the candidate blocks' name width

// Orders map keys without regard to case, so "Bob" and "BOB" are one entry and a later receipt
// under either spelling replaces the earlier one.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return bx::path::CompareNoCase(a.c_str(), b.c_str()) < 0;
    }
};

// The current match's folder and the names of what it received. Portrait look-ups may come
// from the render thread, so the maps are locked.
struct ReceivedFiles {
    // Not recursive: a function holding it must release it before calling another that locks, or
    // the thread deadlocks.
    std::mutex lock;
    std::string matchName;
    std::map<std::string, std::string, NoCaseLess> portraits;
    std::map<std::string, std::string, NoCaseLess> configs;
    // What this match stored: path and size. A file stored again under its path replaces the
    // earlier one and counts once.
    std::map<std::string, size_t> stored;
    // The sum of the sizes in stored; CountStoredFile changes both together and ForgetMatchLocked
    // clears both.
    size_t storedBytes = 0;
    bool cleanedOnce = false;   // earlier matches' folders were looked at in this process
    // Not owned. It is copied under the lock and called after the lock is released.
    IReceivedCandidateFileListener* listener = nullptr;
};

// Stands outside ReceivedFiles and is atomic, so the saved-game scan reads it without taking the
// lock.
std::atomic<SavedGamesLocator> g_savedGamesLocator{nullptr};

// The one shared record, built on first use; the language makes that first construction safe
// between threads.
ReceivedFiles& Received()
{
    static ReceivedFiles files;
    return files;
}

// A missing shell, a null folder and an empty one all come back as null, so callers need a single
// test. Without this, an empty folder would give paths that start at "\Received".
const char* UserFolder()
{
    CBasicGameShell* shell = GetGameShell();
    const char* user = shell ? shell->GetUserDataFolder() : nullptr;
    return user && *user ? user : nullptr;
}

// The name and extension of a path written with '\' or '/'.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    // A path ending in a separator gives an empty name, which StemWithExtension then turns into an
    // empty stem and MakeReceivedFilePath refuses.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name without its extension, or empty unless the extension is exactly `extension`.
std::string StemWithExtension(const std::string& name, const char* extension)
{
    const size_t length = std::strlen(extension);
    // The name must be longer than the extension: "Bob.png" with ".png" gives "Bob", while ".png"
    // alone has no stem and gives an empty string. The test also keeps the subtraction below from
    // wrapping.
    if (name.size() <= length) return std::string();
    if (bx::path::CompareNoCase(name.c_str() + name.size() - length, extension) != 0) return std::string();
    return name.substr(0, name.size() - length);
}

// Stores the reason when the caller wants one and returns false, so that a failed check is a
// single return statement.
bool Refuse(std::string* why, const char* text)
{
    if (why) *why = text;
    return false;
}

// The caller holds the lock. The first call of a match picks a unique name and keeps it, so every
// later path of that match leads to the same folder. Nothing is created on disk here;
// WriteReceivedFile does that. Empty when there is no user folder.
std::string MatchFolderLocked(ReceivedFiles& files)
{
    const char* user = UserFolder();
    if (!user) return std::string();
    if (files.matchName.empty()) {
        std::string name = "Match";
        AppendUniqueSuffix(name);
        files.matchName = name;
    }
    return std::string(user) + "\\Received\\" + files.matchName;
}

// The caller holds the lock. Files on disk are not touched, and cleanedOnce and the listener stay,
// because they belong to the process and not to the match.
void ForgetMatchLocked(ReceivedFiles& files)
{
    files.portraits.clear();
    files.configs.clear();
    files.stored.clear();
    files.storedBytes = 0;
    files.matchName.clear();
}

// True when the path may take the contents within this match's limits (a file stored again
// under its path gives its old size back).
bool WithinMatchLimits(const std::string& path, size_t size, std::string& why)
{
    ReceivedFiles& files = Received();
    std::lock_guard<std::mutex> guard(files.lock);
    const auto it = files.stored.find(path);
    const size_t replaced = it == files.stored.end() ? 0 : it->second;
    // The file count limits new paths only; at the limit, a path already stored can still be
    // replaced.
    if (it == files.stored.end() && files.stored.size() >= kMaxReceivedFilesPerMatch) {
        why = "more files than a match's two candidates need";
        return false;
    }
    // With 900 bytes stored, 300 of them under this path, and 400 arriving, the sum tested is 900
    // - 300 + 400 = 1000. The subtraction cannot wrap, because the old size is part of the stored
    // sum.
    if (files.storedBytes - replaced + size > kMaxReceivedBytesPerMatch) {
        why = "more bytes than a match may receive";
        return false;
    }
    return true;
}

void CountStoredFile(const std::string& path, size_t size)
{
    ReceivedFiles& files = Received();
    std::lock_guard<std::mutex> guard(files.lock);
    // A new path starts with an entry of 0, so the same formula serves a first store and a
    // replacement.
    size_t& entry = files.stored[path];
    files.storedBytes = files.storedBytes - entry + size;
    entry = size;
}

// Checks the limits, then writes; false (logged) when either refuses.
bool StoreWithinLimits(const std::string& path, const std::string& wireName, const std::vector<uint8_t>& contents)
{
    std::string why;
    if (!WithinMatchLimits(path, contents.size(), why)) {
        DebugMessage("Received file %s refused: %s.", wireName.c_str(), why.c_str());
        return false;
    }
    // The file is counted only after the write succeeded, so a failed write uses up nothing of the
    // match's allowance.
    if (!WriteReceivedFile(path, contents.data(), contents.size())) return false;
    CountStoredFile(path, contents.size());
    return true;
}

// The subfolder of the match folder for each kind. Null for an unknown kind, so callers must have
// checked the kind before they join it to a path.
const char* KindFolder(int32_t kind)
{
    switch (kind) {
    case kTransferKindPortrait: return "Gfx\\Candidates";
    case kTransferKindConfig: return "Candidates\\Configs";
    case kTransferKindCandidate: return "Candidates";
    default: return nullptr;
    }
}

// A parsed and checked transfer record.
struct CheckedRecord {
    std::string wireName;     // the name and extension from the path field
    std::string key;          // the name without extension: the internal name
    std::vector<uint8_t> contents;
    // When this is set, CheckRecord has left the other fields empty; receipts must test it before
    // they use the contents.
    bool own = false;         // our own record coming back
};

// Record checks shared by the three receipts. The identifier must be the kind's (the request or
// its confirmed form), the total size field the received length, within [285, cap), and the
// sender the other machine's side.
bool CheckRecord(const uint8_t* record, size_t length, bool weAreHost, int32_t kind, int32_t identifier,
                 CheckedRecord& out, std::string& why)
{
    // Lengths are tested before anything is parsed. The upper bound is exclusive, as in
    // CreateGenericFileBuffer, so both machines agree on the largest record.
    if (!record || length < FileTransferPayload::kOverhead) return Refuse(&why, "record shorter than its header");
    if (length >= kMaxTransferRecordSize) return Refuse(&why, "record larger than the transfer limit");
    GameMessage message;
    std::string readWhy;
    if (!ReadGameMessage(record, length, message, &readWhy)) {
        why = readWhy;
        return false;
    }
    // The request identifier is one below its confirmed form, and callers pass the confirmed one;
    // either is accepted.
    if (message.identifier != identifier && message.identifier != identifier - 1) {
        return Refuse(&why, "record of another identifier");
    }
    const auto* file = std::get_if<FileTransferPayload>(&message.payload);
    if (!file) return Refuse(&why, "record without a file");
    // The reader checked that the record holds the total size it names; it must be exactly the
    // bytes received, so that no trailing bytes are left unexplained.
    if (file->contents.size() + FileTransferPayload::kOverhead != length) {
        return Refuse(&why, "file-transfer total size differs from the bytes received");
    }
    if (file->kind != kind) return Refuse(&why, "file of another kind");
    // The host is side 0 and the other machine side 1, the same numbering SendCandidate writes
    // into its records.
    const int32_t localSide = weAreHost ? 0 : 1;
    if (file->sendingPlayer == localSide) {
        // The sender already has the file, so a record that comes back counts as a success and its
        // path and contents are not examined.
        out.own = true;
        return true;
    }
    if (file->sendingPlayer != 1 - localSide) return Refuse(&why, "record naming neither machine as its sender");
    std::string path;
    // Called here for its name checks; the path itself is dropped and the receipt asks for it
    // again once the contents have passed. It also guarantees that the key taken below is not
    // empty.
    if (!MakeReceivedFilePath(kind, file->path.c_str(), path, &why)) return false;
    out.wireName = BaseName(file->path);
    out.key = StemWithExtension(out.wireName, GetTransferKindExtension(kind));
    out.contents = file->contents;
    return true;
}

bool IsPng(const std::vector<uint8_t>& bytes)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const uint8_t kHeaderChunk[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // The smallest length is the 8 signature bytes, 25 for the header chunk (4 length, 4 type, 13
    // data, 4 checksum) and 12 for an empty end chunk, 45 in all. The length is tested first so
    // that both comparisons stay inside the buffer. Only the start of the image is looked at;
    // nothing is decoded.
    return bytes.size() >= 8 + 25 + 12 && std::memcmp(bytes.data(), kSignature, 8) == 0 &&
           std::memcmp(bytes.data() + 8, kHeaderChunk, 8) == 0;
}

// Parses an XML data file and checks that the only element of the content tables it holds
// (besides `allowedChild` inside it) is one `element` named `key`: a peer's file may register
// nothing else (no second candidate, no issue, no replacement of a built-in definition).
bool CheckDataFile(const std::vector<uint8_t>& bytes, const char* element, const char* allowedChild,
                   const std::string& key, std::string& why)
{
    pug::xml_parser parser;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const pug::xml_parse_result result = parser.parse(text);
    if (!result) {
        why = std::string("not a well-formed data file: ") + result.description();
        return false;
    }
    const int32_t elementType = GetElementTypeId(element);
    // Only types of 0 and above are compared below, so -2 matches none of them and a file without
    // an allowed child may hold no other table element.
    const int32_t childType = allowedChild ? GetElementTypeId(allowedChild) : -2;
    int found = 0;
    // Iterative walk: a hostile file may nest deeply.
    std::vector<std::pair<pug::xml_node, bool>> stack;   // node, inside the element
    for (pug::xml_node n = parser.document().first_child(); n; n = n.next_sibling()) stack.emplace_back(n, false);
    while (!stack.empty()) {
        // The pair is copied before the pop, because a reference into the vector would be left
        // dangling.
        auto [node, inside] = stack.back();
        stack.pop_back();
        if (!node.is_element()) continue;
        const int32_t type = GetElementTypeId(node.name());
        bool nowInside = inside;
        // Elements that are no content table have a negative type and pass; they hand the inside
        // state on to their children unchanged.
        if (type >= 0) {
            // An element of the wanted type nested in another one fails this test and is refused
            // below as a foreign element.
            if (type == elementType && !inside) {
                // A missing attribute reads as an empty string, which differs from the key because
                // the key is never empty here.
                const char* name = node.attribute("InternalName").value();
                if (!name || bx::path::CompareNoCase(name, key.c_str()) != 0) {
                    why = "its internal name differs from the file's name";
                    return false;
                }
                ++found;
                nowInside = true;
            } else if (!(type == childType && inside)) {
                why = std::string("it holds a \"") + node.name() + "\" element";
                return false;
            }
        }
        // Children of unknown elements are walked too, so a table element wrapped in one is still
        // found. The stack reverses the order of siblings, which does not matter to a count.
        for (pug::xml_node c = node.first_child(); c; c = c.next_sibling()) stack.emplace_back(c, nowInside);
    }
    // Two matching elements side by side each pass the checks above and are caught only here, with
    // a count of 2.
    if (found != 1) {
        why = std::string("it holds ") + (found ? "more than one" : "no") + " \"" + element + "\" element";
        return false;
    }
    return true;
}

// Reads in blocks of 64 KB until nothing more comes. A read error and the end of the file both
// stop the loop, so ferror tells them apart afterwards; on failure bytes may hold part of the
// file.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    FILE* file = bx_fopen(path.c_str(), "rb");
    if (!file) return false;
    bytes.clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// For each match folder name, whether a saved game names it (its bytes hold the name): such a
// game may need what the match received. Saved games larger than any the game writes are
// not read.
std::vector<bool> MatchesNamedBySavedGames(const std::vector<std::string>& names)
{
    constexpr uintmax_t kMaxSaveScanBytes = 256u * 1024u * 1024u;
    // The result runs parallel to names. If the saved games cannot be located, all entries stay
    // false and the caller treats every folder as unneeded.
    std::vector<bool> named(names.size(), false);
    const SavedGamesLocator locator = g_savedGamesLocator.load();
    std::string where, extension, folder;
    if (!locator || !locator(where, extension) || where.empty() || !bx::path::ResolveExisting(where.c_str(), folder)) {
        return named;
    }
    std::error_code error;
    namespace fs = std::filesystem;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        // Separate from the iterator's error, so that a problem with one entry skips that entry
        // and does not end the walk.
        std::error_code fileError;
        if (!it->is_regular_file(fileError)) continue;
        const std::string file = it->path().filename().string();
        if (file.size() < extension.size() ||
            bx::path::CompareNoCase(file.c_str() + file.size() - extension.size(), extension.c_str()) != 0) {
            continue;
        }
        const uintmax_t size = it->file_size(fileError);
        if (fileError || size > kMaxSaveScanBytes) continue;
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(it->path().string(), bytes)) continue;
        for (size_t i = 0; i < names.size(); ++i) {
            // A name already found needs no second search. An empty name would match every file,
            // so it is left out.
            if (named[i] || names[i].empty()) continue;
            // The search works on raw bytes and needs no knowledge of the save layout. A chance
            // match only keeps a folder longer than needed.
            named[i] = std::search(bytes.begin(), bytes.end(), names[i].begin(), names[i].end()) != bytes.end();
        }
    }
    return named;
}

// The file a content path names: the path itself when it exists, else the path under the user
// folder, the mods folder or the installation.
std::string FindContentFile(const std::string& path)
{
    if (path.empty()) return std::string();
    std::string resolved;
    if (bx::path::ResolveExisting(path.c_str(), resolved)) return path;
    if (CBasicGameShell* shell = GetGameShell()) {
        // The order decides which file wins when several folders hold the path: the user's own
        // before a mod's, a mod's before the installation's.
        for (const char* root : {shell->GetUserDataFolder(), shell->GetModsFolder(), shell->GetCurrentFolder()}) {
            if (!root) continue;
            const std::string joined = std::string(root) + "\\" + path;
            if (bx::path::ResolveExisting(joined.c_str(), resolved)) return joined;
        }
    }
    // With nothing found, the path goes back unchanged, so the caller's attempt to read it fails
    // and is logged under the name the candidate gave.
    return path;
}

// The configuration file of a configuration name: the user's configurations, then the
// installation's; the name itself when neither holds it.
std::string FindConfigFile(const std::string& name)
{
    std::string resolved;
    if (CBasicGameShell* shell = GetGameShell()) {
        const char* user = shell->GetUserDataFolder();
        const char* current = shell->GetCurrentFolder();
        // A folder the shell does not know becomes an empty candidate here and is skipped in the
        // loop.
        for (const std::string& candidate :
             {user ? std::string(user) + "\\Candidates\\Configs\\" + name + ".candidatecfgxml" : std::string(),
              current ? std::string(current) + "\\Data\\Configs\\" + name + ".candidatecfgxml" : std::string()}) {
            if (!candidate.empty() && bx::path::ResolveExisting(candidate.c_str(), resolved)) return candidate;
        }
    }
    return name;
}

// Sends a finished record with its full length and the size of the fixed part that comes before
// the file's bytes. True when the message layer answers with anything but 0.
bool SendRecord(const std::vector<uint8_t>& record)
{
    return SendGameMessageOfSize(record.data(), static_cast<uint32_t>(record.size()),
                                 static_cast<uint32_t>(FileTransferPayload::kOverhead), GameMessageScope::Any) != 0;
}

} // namespace

// The extension is the kind's identity on the wire: the receiver refuses a name that does not end
// in it. Null marks an unknown kind.
const char* GetTransferKindExtension(int32_t kind)
{
    switch (kind) {
    case kTransferKindPortrait: return ".png";
    case kTransferKindConfig: return ".candidatecfgxml";
    case kTransferKindCandidate: return ".candidatexml";
    default: return nullptr;
    }
}

bool CreateGenericFileBuffer(const char* path, int32_t identifier, int32_t kind, int32_t senderSide,
                             std::vector<uint8_t>& record)
{
    // Cleared first, because SendCandidate reuses one buffer for its three records and a failure
    // must not leave the previous file in it.
    record.clear();
    std::vector<uint8_t> contents;
    if (!path || !*path || !ReadWholeFile(path, contents)) {
        DebugMessage("Failed to CreateGenericFileBuffer for file: %s", path ? path : "");
        return false;
    }
    const size_t size = contents.size() + FileTransferPayload::kOverhead;
    // The same exclusive bound as in CheckRecord, so a file the peer would refuse for its size is
    // not sent at all.
    if (size >= kMaxTransferRecordSize) {
        DebugMessage("Failed to create memory buffer of size: %zu", size);
        return false;
    }
    GameMessage message;
    MakeGameMessage(identifier, message);
    auto* file = std::get_if<FileTransferPayload>(&message.payload);
    // The payload type follows from the identifier; one that carries no file has nothing to fill,
    // and the call fails.
    if (!file) return false;
    // Only the name travels, not the sender's folders. It is cut one short of the field's width to
    // leave room for the terminator.
    file->path = BaseName(path).substr(0, FileTransferPayload::kPathSize - 1);
    file->kind = kind;
    file->sendingPlayer = senderSide;
    file->contents = std::move(contents);
    record = WriteGameMessage(message);
    // The receiver demands that the length equals the contents plus the overhead, so a record
    // written with any other size counts as a failure.
    return record.size() == size;
}

// Sends portrait, configuration and definition in that order, so the definition follows the files
// it refers to. A portrait or configuration that cannot be read is logged and passed over; only a
// definition file that cannot be read makes the call fail. Outside a network game nothing is sent
// and the answer is false.
bool SendCandidate(classCandidateFromFile* candidate)
{
    IGameMessageRoute* route = GetGameMessageRoute();
    if (!route || !route->IsMultiplayer() || !candidate) return false;
    const int32_t side = route->IsHost() ? 0 : 1;
    DebugMessage("Entering SendCandidate with %s", candidate->GetFullName().c_str());

    std::vector<uint8_t> record;
    const std::string image = candidate->GetImagePath();
    if (!CreateGenericFileBuffer(FindContentFile(image).c_str(), GAMEMSG_CUSTOMPORTRAIT_REQUEST,
                                 kTransferKindPortrait, side, record)) {
        DebugMessage("Failed to create portrait buffer for %s", image.c_str());
    } else {
        SendRecord(record);
        DebugMessage("Send Portrait: %s", image.c_str());
    }

    const std::string& config = candidate->GetConfig();
    if (!CreateGenericFileBuffer(FindConfigFile(config).c_str(), GAMEMSG_CUSTOMCONFIG_REQUEST, kTransferKindConfig,
                                 side, record)) {
        DebugMessage("Failed to create config buffer for %s", config.c_str());
    } else {
        SendRecord(record);
        DebugMessage("Send Config: %s", config.c_str());
    }

    const std::string source = candidate->GetSourceFile();
    if (!CreateGenericFileBuffer(source.c_str(), GAMEMSG_CUSTOMCANDIDATEDATA_REQUEST, kTransferKindCandidate, side,
                                 record)) {
        DebugMessage("Failed to create generic file buffer");
        return false;
    }
    SendRecord(record);
    DebugMessage("Sending candidate file %s", source.c_str());
    return true;
}

// True also means that there was nothing to send: the name is unknown, or the candidate is built
// in. The reference FindCandidate gives is released after sending.
bool SendCustomCandidateByName(const char* internalName)
{
    CCandidateFileList* list = CCandidateFileList::Get();
    classCandidateFromFile* candidate = list && internalName ? list->FindCandidate(internalName) : nullptr;
    if (!candidate) return true;
    const bool result = candidate->IsCustom() ? SendCandidate(candidate) : true;
    candidate->Release();
    return result;
}

// Turns a peer's file name into a path inside the match folder, keeping only its last component.
// For a portrait sent as "C:\Art\Bob.png" the stem is "Bob", and the path lies under the match's
// "Gfx\Candidates". On failure why, when given, holds the reason. It may name the match and start
// the process's clean-up, but it does not create the folder.
bool MakeReceivedFilePath(int32_t kind, const char* wireName, std::string& path, std::string* why)
{
    path.clear();
    const char* extension = GetTransferKindExtension(kind);
    // KindFolder returns null for the kinds refused here, and the path built below could not take
    // a null.
    if (!extension) return Refuse(why, "file of an unknown kind");
    const std::string name = BaseName(wireName ? wireName : "");
    const std::string stem = StemWithExtension(name, extension);
    if (stem.empty()) return Refuse(why, "file name without the kind's extension");
    if (stem.size() > kMaxNameLength) return Refuse(why, "file name too long");
    ReceivedFiles& files = Received();
    std::string folder;
    bool firstUse;
    {
        std::lock_guard<std::mutex> guard(files.lock);
        // This names the match before the clean-up runs, so that RemoveOldCustomCandidateMatches
        // can tell the current folder from the old ones. The clean-up takes the same lock and
        // therefore has to wait until this block is left.
        folder = MatchFolderLocked(files);
        firstUse = !files.cleanedOnce;
    }
    if (folder.empty()) return Refuse(why, "no user folder");
    // The first match of a process that began none: earlier processes' matches go now.
    if (firstUse) RemoveOldCustomCandidateMatches();
    // The safe form has no separators and no dots: it cannot leave the folder.
    if (!MakeSafeFileName(stem.c_str(), path, 1, (folder + "\\" + KindFolder(kind)).c_str(), extension)) {
        return Refuse(why, "file name without the kind's extension");
    }
    return true;
}

// Writes to a temporary file beside the target and renames it at the end, so readers of the path
// find the earlier file or the complete new one, not a half-written one. On failure the temporary
// file is removed and an earlier file under the path stays.
bool WriteReceivedFile(const std::string& path, const uint8_t* contents, size_t size)
{
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos || !bx::path::CreateFolders(path.substr(0, slash).c_str())) {
        DebugMessage("Cannot create the folder of %s", path.c_str());
        return false;
    }
    // It lies in the target's own folder, because a rename cannot move a file between file
    // systems. The suffix keeps a leftover from an interrupted write from blocking this one.
    std::string temporary = path + ".part";
    AppendUniqueSuffix(temporary);
    // O_EXCL: never write through a name that exists (a link planted there, say).
    const int fd = bx_open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        DebugMessage("Cannot create %s: %s", temporary.c_str(), std::strerror(errno));
        return false;
    }
    size_t written = 0;
    bool ok = true;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. A call
    // interrupted by a signal is repeated; a result of 0 counts as a failure, or the loop might
    // not end. Empty contents skip the loop and give an empty file.
    while (written < size) {
        const ssize_t n = ::write(fd, contents + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        written += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    if (ok && ::fsync(fd) != 0) ok = false;
    // close runs even after an earlier failure, so the descriptor is not leaked, and it can report
    // a late write error itself.
    if (::close(fd) != 0) ok = false;
    if (ok && bx_rename(temporary.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        DebugMessage("Failed to write received file %s", path.c_str());
        bx_remove(temporary.c_str());
    }
    return ok;
}

// Stores a peer's definition and puts it into the candidate list. A name already in the list
// decides the outcome: a built-in candidate refuses it, the user's own accepts only identical
// bytes and stores nothing, and an earlier received one is replaced. A true result means this
// machine now holds the candidate, or that the record was its own.
bool ReceiveCandidateFile(const uint8_t* record, size_t length, bool weAreHost)
{
    CheckedRecord checked;
    std::string why;
    if (!CheckRecord(record, length, weAreHost, kTransferKindCandidate, GAMEMSG_CUSTOMCANDIDATEDATA, checked, why)) {
        DebugMessage("Received candidate file refused: %s.", why.c_str());
        return false;
    }
    if (checked.own) return true;
    if (!CheckDataFile(checked.contents, "Candidate", "IssueStanceMap", checked.key, why)) {
        DebugMessage("Received candidate file %s refused: %s.", checked.wireName.c_str(), why.c_str());
        return false;
    }
    CCandidateFileList* list = CCandidateFileList::Get();
    if (!list) return false;

    // FindCandidate hands over a reference, so each way out below has to release it.
    classCandidateFromFile* existing = list->FindCandidate(checked.key.c_str());
    if (existing) {
        const std::string source = existing->GetSourceFile();
        bool refuse = false;
        bool same = false;
        if (!existing->IsCustom()) {
            refuse = true;   // a built-in candidate is never replaced
        } else if (!IsReceivedCandidateFile(source.c_str())) {
            // The user's own candidate of that name: it and its file stay. When the peer sent the
            // very same file, both machines already hold the candidate.
            std::vector<uint8_t> own;
            same = ReadWholeFile(source, own) && own == checked.contents;
            refuse = !same;
        }
        if (refuse || same) {
            existing->Release();
            if (refuse) {
                DebugMessage("Received candidate file %s refused: the name belongs to a candidate of this machine.",
                             checked.wireName.c_str());
            }
            return same;
        }
    }

    std::string path;
    MakeReceivedFilePath(kTransferKindCandidate, checked.wireName.c_str(), path, &why);
    // Stored before the old definition leaves the list, so a file refused by the limits or a
    // failed write keeps the earlier candidate usable.
    if (!StoreWithinLimits(path, checked.wireName, checked.contents)) {
        if (existing) existing->Release();
        return false;
    }
    // An earlier received definition of the key leaves the list, so that the loader makes a
    // fresh one instead of filling the old one.
    if (existing) {
        list->Remove(existing);
        existing->Release();
    }
    list->LoadCandidateFile(path.c_str());
    // The loader's result is judged by looking the key up again; not finding it means the file
    // gave no usable candidate.
    classCandidateFromFile* loaded = list->FindCandidate(checked.key.c_str());
    if (!loaded) {
        DebugMessage("Received candidate file %s could not be loaded.", path.c_str());
        return false;
    }
    // Without this mark a second receipt of the same name would take the candidate for a built-in
    // one and refuse it, and SendCustomCandidateByName would not send it.
    loaded->SetCustom(true);
    loaded->Release();
    return true;
}

// Stores a peer's portrait and registers it under the name without extension, the form
// FindReceivedPortrait looks up. The listener hears of it only after the file is complete on disk.
bool ReceivePortrait(const uint8_t* record, size_t length, bool weAreHost)
{
    CheckedRecord checked;
    std::string why;
    if (!CheckRecord(record, length, weAreHost, kTransferKindPortrait, GAMEMSG_CUSTOMPORTRAIT, checked, why)) {
        DebugMessage("Received portrait refused: %s.", why.c_str());
        return false;
    }
    if (checked.own) return true;
    if (!IsPng(checked.contents)) {
        DebugMessage("Received portrait %s refused: not a PNG image.", checked.wireName.c_str());
        return false;
    }
    std::string path;
    MakeReceivedFilePath(kTransferKindPortrait, checked.wireName.c_str(), path, &why);
    if (!StoreWithinLimits(path, checked.wireName, checked.contents)) return false;
    ReceivedFiles& files = Received();
    IReceivedCandidateFileListener* listener;
    {
        std::lock_guard<std::mutex> guard(files.lock);
        files.portraits[checked.key] = path;
        listener = files.listener;
    }
    // Called outside the lock, so that the listener can call FindReceivedPortrait or another
    // locking function here without a deadlock.
    if (listener) listener->OnPortraitReceived(checked.key, path);
    return true;
}

// Works like ReceivePortrait, but the contents must be a data file with exactly one
// "CandidateConfig" element named after the file, with no other content-table element in it.
bool ReceiveConfig(const uint8_t* record, size_t length, bool weAreHost)
{
    CheckedRecord checked;
    std::string why;
    if (!CheckRecord(record, length, weAreHost, kTransferKindConfig, GAMEMSG_CUSTOMCONFIG, checked, why)) {
        DebugMessage("Received configuration refused: %s.", why.c_str());
        return false;
    }
    if (checked.own) return true;
    if (!CheckDataFile(checked.contents, "CandidateConfig", nullptr, checked.key, why)) {
        DebugMessage("Received configuration %s refused: %s.", checked.wireName.c_str(), why.c_str());
        return false;
    }
    std::string path;
    MakeReceivedFilePath(kTransferKindConfig, checked.wireName.c_str(), path, &why);
    if (!StoreWithinLimits(path, checked.wireName, checked.contents)) return false;
    ReceivedFiles& files = Received();
    IReceivedCandidateFileListener* listener;
    {
        std::lock_guard<std::mutex> guard(files.lock);
        files.configs[checked.key] = path;
        listener = files.listener;
    }
    if (listener) listener->OnConfigReceived(checked.key, path);
    return true;
}

// Starts a match with empty look-up maps and a full allowance. A usable name is taken over in its
// file-name form, so a match begun again under the same name finds its folder again; a null,
// overlong or unusable name gets a unique one instead.
void BeginCustomCandidateMatch(const char* matchName)
{
    ReceivedFiles& files = Received();
    {
        std::lock_guard<std::mutex> guard(files.lock);
        ForgetMatchLocked(files);
        std::string safe;
        if (matchName && std::strlen(matchName) <= kMaxNameLength &&
            MakeSafeFileName(matchName, safe, 0, nullptr, nullptr)) {
            files.matchName = safe;
        } else {
            MatchFolderLocked(files);   // a unique name now, so that the clean-up keeps it
        }
        // Set here so that the first received file does not start a second clean-up.
        files.cleanedOnce = true;
    }
    // Runs after the block because it takes the lock itself, and after the naming because it
    // spares only the folder of the current name.
    RemoveOldCustomCandidateMatches();
}

// Forgets the match's name, maps and counts and leaves its files on disk. A file received
// afterwards starts a new match under a unique name.
void EndCustomCandidateMatch()
{
    ReceivedFiles& files = Received();
    std::lock_guard<std::mutex> guard(files.lock);
    ForgetMatchLocked(files);
}

// Deletes the folders under "Received" except the current match's and those that a saved game
// names. Returns the number removed; a folder that cannot be deleted is logged and not counted.
size_t RemoveOldCustomCandidateMatches()
{
    const char* user = UserFolder();
    std::string root;
    // Without a "Received" folder the cleanedOnce mark is not set here, so MakeReceivedFilePath
    // asks for the clean-up again with the next file.
    if (!user || !bx::path::ResolveExisting((std::string(user) + "\\Received").c_str(), root)) return 0;
    std::string current;
    {
        ReceivedFiles& files = Received();
        std::lock_guard<std::mutex> guard(files.lock);
        current = files.matchName;
        files.cleanedOnce = true;
    }
    std::error_code error;
    // Collected first and deleted later, so that the directory does not change under its iterator
    // and the saved games are read once for all names together.
    std::vector<std::filesystem::path> old;
    for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // With no match under way the name is empty and no folder is spared at this point; only
        // the saved games then protect one.
        if (!current.empty() && bx::path::CompareNoCase(name.c_str(), current.c_str()) == 0) continue;
        old.push_back(it->path());
    }
    if (old.empty()) return 0;
    std::vector<std::string> names;
    for (const auto& path : old) names.push_back(path.filename().string());
    const std::vector<bool> kept = MatchesNamedBySavedGames(names);
    size_t removed = 0;
    for (size_t i = 0; i < old.size(); ++i) {
        if (kept[i]) continue;
        // remove_all takes a link away without following it.
        std::error_code removeError;
        std::filesystem::remove_all(old[i], removeError);
        if (removeError) {
            DebugMessage("Cannot remove the received files of an earlier match %s: %s", old[i].string().c_str(),
                         removeError.message().c_str());
        } else {
            ++removed;
        }
    }
    if (removed) DebugMessage("Removed the received files of %zu earlier matches.", removed);
    return removed;
}

// Asking for the folder fixes the match's name if it has none yet, so files received later go to
// the folder returned here. Empty without a user folder.
std::string GetReceivedFilesFolder()
{
    ReceivedFiles& files = Received();
    std::lock_guard<std::mutex> guard(files.lock);
    return MatchFolderLocked(files);
}

// Looks up by bare name: "Gfx\Candidates\Bob.png" is reduced to "Bob", the key under which
// ReceivePortrait stored it. Empty when this match received no such portrait; files of earlier
// matches are not found.
std::string FindReceivedPortrait(const char* imagePath)
{
    std::string name = BaseName(imagePath ? imagePath : "");
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    ReceivedFiles& files = Received();
    std::lock_guard<std::mutex> guard(files.lock);
    auto it = files.portraits.find(name);
    return it == files.portraits.end() ? std::string() : it->second;
}

// Takes the configuration's name as it stands, because candidates name configurations without
// folder or extension. A null name is looked up as an empty one and finds nothing.
std::string FindReceivedConfig(const char* configName)
{
    ReceivedFiles& files = Received();
    std::lock_guard<std::mutex> guard(files.lock);
    auto it = files.configs.find(configName ? configName : "");
    return it == files.configs.end() ? std::string() : it->second;
}

// Tells whether a file lies inside the "Received" folder, of this match or an earlier one.
// ReceiveCandidateFile uses it to separate peers' candidates, which may be replaced, from the
// user's own. Any path that cannot be resolved answers false.
bool IsReceivedCandidateFile(const char* path)
{
    const char* user = UserFolder();
    if (!user || !path || !*path) return false;
    std::string file, root;
    // A received file whose match folder was removed since still came from a peer.
    if (!bx::path::ResolveExisting(path, file)) file = bx::path::Resolve(path);
    if (file.empty()) return false;
    if (!bx::path::ResolveExisting((std::string(user) + "\\Received").c_str(), root)) return false;
    std::error_code error;
    // Both paths are brought to canonical form first, so that links and ".." parts cannot make the
    // comparison below go wrong. The weak form also accepts a file that no longer exists.
    const std::filesystem::path f = std::filesystem::weakly_canonical(file, error);
    if (error) return false;
    const std::filesystem::path r = std::filesystem::weakly_canonical(root, error);
    if (error) return false;
    // Every component of the folder must lead the file's path.
    auto fi = f.begin();
    for (auto ri = r.begin(); ri != r.end(); ++ri, ++fi) {
        if (ri->empty()) continue;
        // Comparing whole components keeps similar names apart: with the root "/u/Received", the
        // file "/u/Received/M/a" matches, while "/u/ReceivedOld/a" fails at its second name.
        if (fi == f.end() || *fi != *ri) return false;
    }
    // Something must be left after the root, so the "Received" folder itself does not count as a
    // received file.
    return fi != f.end();
}

// The listener is not owned and null removes it. A receipt that has already copied the old pointer
// may still call it, so it must outlive any receipt in progress.
void SetReceivedCandidateFileListener(IReceivedCandidateFileListener* listener)
{
    ReceivedFiles& files = Received();
    std::lock_guard<std::mutex> guard(files.lock);
    files.listener = listener;
}

// Without a locator no saved game can protect a folder, so it has to be set before the first
// clean-up runs.
void SetSavedGamesLocator(SavedGamesLocator locator) { g_savedGamesLocator.store(locator); }
