// The registry of the running game's candidate definitions.
#include "game/content/CCandidateFileList.h"

#include <algorithm>
#include <filesystem>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PathUtils.h"
#include "engine/foundation/StringUtils.h"
#include "game/campaign/CandidateLooks.h"
#include "game/content/classCandidateFromFile.h"
#include "game/shell/CBXShell.h"
#include "platform/win32/Files.h"
#include "platform/win32/PathResolver.h"

namespace {

// Registers candidate definitions in a list and under their key, and loads, saves and deletes
// their files. GetOrCreate and AddOrUpdate draw ids from one rising counter and pass new
// definitions to Register, which takes one reference for the vector and one for the key map;
// Remove gives these back. Get returns null until Create has run and again after Destroy.
CCandidateFileList* g_list = nullptr;

// A new definition, one reference: the candidate creator's registered one when it is installed
// (saved games carry its registry), else one of the list's own.
classCandidateFromFile* NewDefinition()
{
    // An installed creator has the last word: if it returns null, so does this, and GetOrCreate
    // gives up.
    if (ICandidateLooks* looks = GetCandidateLooks()) return looks->NewDefinition();
    auto* definition = new classCandidateFromFile();
    definition->AddRef();
    return definition;
}

void ReleaseAll(CCandidateFileList::KeyMap& map)
{
    for (auto& [key, definition] : map) definition->Release();
    map.clear();
}

// True when the path names a file directly inside the folder (after resolving both).
bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    std::string resolvedFile, resolvedFolder;
    if (!bx::path::ResolveExisting(path.c_str(), resolvedFile)) return false;
    if (!bx::path::ResolveExisting(folder.c_str(), resolvedFolder)) return false;
    std::error_code error;
    std::filesystem::path file = std::filesystem::weakly_canonical(resolvedFile, error);
    if (error) return false;
    std::filesystem::path dir = std::filesystem::weakly_canonical(resolvedFolder, error);
    if (error) return false;
    // Only direct children pass: for the folder C:\a, the file C:\a\x is inside and C:\a\b\x is
    // not. A path that could not be resolved has already counted as outside.
    return file.parent_path() == dir;
}

} // namespace

bool CCandidateFileList::NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    return bx::path::CompareNoCase(a.c_str(), b.c_str()) < 0;
}

CCandidateFileList* CCandidateFileList::Create()
{
    if (!g_list) g_list = new CCandidateFileList;
    return g_list;
}

void CCandidateFileList::Destroy()
{
    delete g_list;
    g_list = nullptr;
}

CCandidateFileList* CCandidateFileList::Get() { return g_list; }

CCandidateFileList::~CCandidateFileList()
{
    // Each container releases its own reference, so a definition held by the vector and both maps
    // is released three times here.
    for (classCandidateFromFile* definition : m_definitions) definition->Release();
    m_definitions.clear();
    ReleaseAll(m_byKey);
    ReleaseAll(m_base);
    m_nextId = 0;
}

classCandidateFromFile* CCandidateFileList::FindById(int32_t id) const
{
    for (classCandidateFromFile* definition : m_definitions) {
        if (definition->GetId() == id) {
            // The added reference belongs to the caller, who must release it; FindCandidate
            // follows the same rule.
            definition->AddRef();
            return definition;
        }
    }
    return nullptr;
}

classCandidateFromFile* CCandidateFileList::FindCandidate(const char* key) const
{
    if (!key) return nullptr;
    auto it = m_byKey.find(key);
    if (it == m_byKey.end()) return nullptr;
    it->second->AddRef();
    return it->second;
}

classCandidateFromFile* CCandidateFileList::GetOrCreate(const char* key, const char* sourceFile)
{
    if (!key || !*key) return nullptr;
    classCandidateFromFile* definition = FindCandidate(key);
    if (!definition) {
        definition = NewDefinition();
        if (!definition) return nullptr;
        definition->SetId(static_cast<int32_t>(m_nextId++));
        // The key must be set before Register, which files the definition under GetKey().
        definition->SetKey(key);
        Register(definition);
    }
    if (sourceFile) definition->SetSourceFile(sourceFile);
    // Either way the caller owns one reference: the one FindCandidate added, or the creation
    // reference, since Register takes its own two.
    return definition;
}

int CCandidateFileList::Register(classCandidateFromFile* definition)
{
    if (!definition) return 0;
    definition->AddRef();
    m_definitions.push_back(definition);
    definition->AddRef();
    auto [it, inserted] = m_byKey.emplace(definition->GetKey(), definition);
    // emplace leaves an existing entry alone, so a later definition with the same key is put in by
    // hand. The earlier one stays in m_definitions and FindById still reaches it.
    if (!inserted) {
        // The map's reference to the definition it held under the key goes with the entry.
        it->second->Release();
        it->second = definition;
    }
    return 1;
}

int CCandidateFileList::Remove(classCandidateFromFile* definition)
{
    if (!definition) return 0;
    int found = 0;
    // The caller needs a reference of its own, because definition is still used after the vector's
    // reference is released.
    auto pos = std::find(m_definitions.begin(), m_definitions.end(), definition);
    if (pos != m_definitions.end()) {
        m_definitions.erase(pos);
        definition->Release();
        found = 1;
    }
    auto it = m_byKey.find(definition->GetKey());
    // The key may by now belong to a later definition, so the entry goes only if it points at this
    // one.
    if (it != m_byKey.end() && it->second == definition) {
        m_byKey.erase(it);
        definition->Release();
        found = 1;
    }
    return found;
}

int32_t CCandidateFileList::AddOrUpdate(classCandidateFromFile* definition, bool save, bool replace)
{
    if (!definition) return -1;
    classCandidateFromFile* registered = FindCandidate(definition->GetKey().c_str());
    // Already registered: just the reference from FindCandidate is given back, and save and
    // replace have no effect.
    if (registered == definition) {
        registered->Release();
        return definition->GetId();
    }
    classCandidateFromFile* standing = definition;
    int32_t id;
    if (registered) {
        if (!replace) {
            ConsoleDebugMessage("Candidate %s ID: %ld\n", registered->GetFullName().c_str(), -1L);
            registered->Release();
            return -1;
        }
        // The registered definition keeps its id: other records refer to it by that id.
        id = registered->GetId();
        // The registered object is updated in place, so pointers to it stay valid. Setting the id
        // again makes it hold whatever CopyFrom does: a candidate registered as 7 remains 7, and
        // m_nextId does not move.
        registered->CopyFrom(*definition);
        registered->SetId(id);
        standing = registered;
    } else {
        id = static_cast<int32_t>(m_nextId++);
        definition->SetId(id);
        Register(definition);
    }
    // A failed save does not change the result; the definition stays registered and its id is
    // returned.
    if (save) SaveCandidateFile(standing);
    ConsoleDebugMessage("Candidate %s ID: %lu\n", standing->GetFullName().c_str(), static_cast<unsigned long>(id));
    if (registered) registered->Release();
    return id;
}

int CCandidateFileList::SaveCandidateFile(classCandidateFromFile* definition)
{
    if (!definition) return 0;
    // This comes before the folder and name checks, so a copy number of 2 becomes 3 even when the
    // save then fails.
    if (definition->GetKey().empty()) definition->MakeInternalName();
    else definition->SetCopyNumber(definition->GetCopyNumber() + 1);
    CBXShell* shell = GetBXShell();
    if (!shell || !shell->GetCandidatesFolder()) return 0;
    // The key can come from a file of a mod or of another player: it names the file, never a
    // folder, so characters that would lead out of the candidates folder are replaced.
    std::string fileName;
    if (!MakeSafeFileName(definition->GetKey().c_str(), fileName, 1, nullptr, nullptr)) return 0;
    std::string path;
    // With the folder C:\Candidates and the file name Smith this gives
    // C:\Candidates\Smith.candidatexml.
    FormatString(path, "%s\\%s.candidatexml", shell->GetCandidatesFolder(), fileName.c_str());
    // The path is recorded before the write and remains after a failed one; DeleteCandidateFile
    // later reads it to find the file.
    definition->SetSourceFile(path.c_str());
    if (FAILED(definition->SaveToFile(path.c_str()))) {
        DebugMessage("Failed to write candidate file %s", path.c_str());
        return 0;
    }
    return 1;
}

int CCandidateFileList::DeleteCandidateFile(const char* key)
{
    classCandidateFromFile* definition = FindCandidate(key);
    if (!definition) return 0;
    int result = 0;
    CBXShell* shell = GetBXShell();
    const std::string& source = definition->GetSourceFile();
    // Stock and mod candidates are part of the installation: only the player's own files go.
    if (shell && shell->GetCandidatesFolder() && IsInsideFolder(source, shell->GetCandidatesFolder())) {
        result = DeleteFileA(source.c_str()) ? 1 : 0;
    } else {
        DebugMessage("Candidate file %s is not in the candidates folder and is not deleted", source.c_str());
    }
    // A candidate whose file could not be deleted stays registered. The reference from
    // FindCandidate keeps the definition alive through Remove and is given back last.
    if (result) Remove(definition);
    definition->Release();
    return result;
}

int CCandidateFileList::LoadCandidateFile(const char* path)
{
    return LoadGenericXMLFile(path, nullptr, 0, nullptr) >= 0 ? 1 : 0;
}

void CCandidateFileList::TakeBaseSnapshot()
{
    ReleaseAll(m_base);
    for (auto& [key, definition] : m_byKey) {
        // The snapshot shares the definitions instead of copying them: a later CopyFrom in
        // AddOrUpdate shows up in m_base too, while entries added to or removed from m_byKey do
        // not.
        definition->AddRef();
        m_base.emplace(key, definition);
    }
}
