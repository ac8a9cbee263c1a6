// The candidate creator's registries and the configuration-file cache.
#include "game/candidate/CCandidateManager.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/FileIndex.h"
#include "engine/foundation/PathUtils.h"
#include "game/campaign/Unlockables.h"
#include "game/campaign/classCandidate.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateFileListener.h"
#include "game/candidate/CCandidateMaterial.h"
#include "game/candidate/CCandidateMaterialPalette.h"
#include "game/candidate/CandidateLookService.h"
#include "game/candidate/CandidateRegistries.h"
#include "game/content/ContentFactories.h"
#include "game/shell/CBXShell.h"
#include "platform/win32/Files.h"

namespace candidate_registries {

// Keeps the candidate creator's objects alive and findable by name: one map per kind, reached
// through State(), where an entry owns one reference and a lookup adds another for the caller. The
// creation functions build an object, name it and pass it to Enter. InstallCandidateCreators hands
// four of them to the data-definition factory, so it has to run before a configuration file can be
// loaded. A file request goes from the file index to a path, through LoadXMLData and into a cache
// kept by requested name. Emptying the maps doubles as the leak check, since an object that
// survives its release is held elsewhere.
Registries& State()
{
    static Registries* registries = new Registries();   // outlives every static holder
    return *registries;
}

} // namespace candidate_registries

using namespace candidate_registries;

namespace {

// The caller gets a reference of its own, so the object stays valid even if its entry is dropped
// while it is in use. A miss gives null and leaves the registry as it was.
template <class T>
T* Lookup(const Registry<T>& registry, const char* name)
{
    if (!name) return nullptr;
    auto it = registry.find(name);
    if (it == registry.end()) return nullptr;
    it->second->AddRef();
    return it->second;
}

// The entries are moved to a local map first, so code that runs during a Release and looks into
// the registry finds it empty and cannot disturb the loop.
template <class T, class Report>
void Empty(Registry<T>& registry, Report report)
{
    Registry<T> entries;
    entries.swap(registry);
    for (auto& [name, object] : entries) {
        const LONG left = object->Release();
        // Release answers the references that remain. Above zero the object still exists, so the
        // report may use its pointer; at zero it is gone and only the name would be usable.
        if (left > 0) report(name, object, left);
    }
}

std::string UniqueName(const char* stem)
{
    std::string name = stem;
    AppendUniqueSuffix(name);
    return name;
}

} // namespace

// The pattern the creators share: the new object gets its first reference, takes its name and goes
// into Enter, which leaves it with two, one for the registry entry and one for the caller.
CCandidateElement* CreateCandidateElement(const char* name)
{
    if (!name) return nullptr;
    auto* element = new CCandidateElement();
    element->AddRef();
    element->SetName(name, true);
    return Enter(State().elements, name, element);
}

CCandidateMaterial* CreateCandidateMaterial(const char* name)
{
    if (!name) return nullptr;
    auto* material = new CCandidateMaterial();
    material->AddRef();
    material->SetName(name, true);
    return Enter(State().materials, name, material);
}

CCandidateMaterialPalette* CreateCandidateMaterialPalette(const char* name)
{
    if (!name) return nullptr;
    auto* palette = new CCandidateMaterialPalette();
    palette->AddRef();
    palette->SetName(name, true);
    return Enter(State().palettes, name, palette);
}

CCandidateConfig* CreateCandidateConfig(const char* name)
{
    if (!name) return nullptr;
    auto* config = new CCandidateConfig();
    config->AddRef();
    config->SetName(name, true);
    return Enter(State().configs, name, config);
}

// The configured constructor is used only when both arguments are given; with either one missing
// the candidate starts empty.
classCandidate* CreateCandidateForConfig(classCandidateFromFile* definition, CCandidateConfig* config)
{
    classCandidate* candidate = (definition && config) ? new classCandidate(*definition, config)
                                                       : new classCandidate(classCandidate::SaveLoadTag{});
    candidate->AddRef();
    // The name is chosen apart from the constructor: a definition with a name lends it even when
    // the configuration is missing. Otherwise a suffix is added to the stem, so that unnamed
    // candidates do not compete for one key.
    const std::string name = (definition && !definition->GetName().empty()) ? definition->GetName()
                                                                            : UniqueName("Candidate");
    return Enter(State().candidates, name, candidate);
}

classCandidate* CreateNamedCandidate(const char* name)
{
    if (!name) return nullptr;
    auto* candidate = new classCandidate(classCandidate::SaveLoadTag{});
    candidate->AddRef();
    candidate->SetName(name, true);
    return Enter(State().candidates, name, candidate);
}

// Both branches have to end with one reference on the definition before Enter. The explicit AddRef
// belongs to the plain constructor only; CloneConstruct may also answer null, and then nothing is
// registered.
classCandidateFromFile* CreateCandidateFromFile(classCandidateFromFile* source)
{
    classCandidateFromFile* definition = nullptr;
    if (source) {
        definition = classCandidateFromFile::CloneConstruct(*source);
    } else {
        definition = new classCandidateFromFile();
        definition->AddRef();
    }
    if (!definition) return nullptr;
    const std::string name = (source && !source->GetName().empty()) ? source->GetName()
                                                                    : UniqueName("CandidateFromFile");
    return Enter(State().candidatesFromFile, name, definition);
}

classCandidateFromFile* CreateNamedCandidateFromFile(const char* name)
{
    if (!name) return nullptr;
    auto* definition = new classCandidateFromFile();
    definition->AddRef();
    definition->SetName(name, true);
    return Enter(State().candidatesFromFile, name, definition);
}

CCandidateConfig* GetCandidateConfigByName(const char* name) { return Lookup(State().configs, name); }
CCandidateElement* GetCandidateElementByName(const char* name) { return Lookup(State().elements, name); }

std::string FreeCandidateConfigName(const char* stem)
{
    const Registry<CCandidateConfig>& configs = State().configs;
    std::string name = stem ? stem : "";
    // With "Agent" and "Agent_2" registered, the loop tries "Agent", then "Agent_2" with n = 2,
    // then "Agent_3" with n = 3, and stops there. The name is not reserved, so it stays free only
    // until somebody registers a configuration under it.
    for (int n = 2; configs.count(name); ++n) name = std::string(stem ? stem : "") + "_" + std::to_string(n);
    return name;
}
CCandidateMaterial* GetCandidateMaterialByName(const char* name) { return Lookup(State().materials, name); }

// Asking for an unknown name has a side effect: an empty candidate is registered, and later
// requests for that name get the same object. Callers therefore cannot use this to test whether a
// candidate exists.
classCandidate* GetCandidateByName(const char* name)
{
    if (!name || !*name) return nullptr;
    if (classCandidate* candidate = Lookup(State().candidates, name)) return candidate;
    return CreateNamedCandidate(name);
}

CCandidateMaterialPalette* FindPaletteForSlot(int32_t materialSlot)
{
    if (materialSlot < 0 || materialSlot >= 8) return nullptr;   // "no slot" is served by none
    for (auto& [name, palette] : State().palettes) {
        if (palette->m_materialID == materialSlot) {
            palette->AddRef();
            return palette;
        }
    }
    return nullptr;
}

// The list has to hold valid, referenced pointers or be empty on entry, because its old contents
// are released before it is refilled. The caller owns one reference for each element it gets back.
void GetCandidateElements(std::vector<CCandidateElement*>& out, int32_t type, int32_t gender, int32_t excludeHidden,
                          int32_t onlyUnlocked)
{
    for (CCandidateElement* e : out) e->Release();
    out.clear();
    for (auto& [name, element] : State().elements) {
        if (type != CCandidateElement::kAnyType && type != element->GetType()) continue;
        // For gender 0, elements of Sex 0 and 2 pass and Sex 1 is left out; for gender 2 the first
        // test already fails, so nothing is filtered.
        if (gender != 2 && gender != element->GetSex() && element->GetSex() != 2) continue;
        if (excludeHidden && element->IsHidden()) continue;
        // An element with an empty unlock tag counts as unlocked; the tag's value is looked up
        // only when there is one.
        if (onlyUnlocked && *element->GetUnlockedBy() && !GetUnlockableTagValue(element->GetUnlockedBy())) continue;
        element->AddRef();
        out.push_back(element);
    }
}

// A path that does not exist or names a folder is ignored, so an earlier entry under the same key
// survives a failed registration.
void RegisterCandidateDataFile(const char* path)
{
    if (!path || !*path) return;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    FileIndex& files = State().files;
    files.AddFile(files.MakeKey(path).c_str(), path, FILEINDEX_TAG_ALL, true);
}

namespace {

// Equal length is checked first, so the loop can index both strings up to n. The casts to unsigned
// char matter because toupper is undefined for negative values, which a plain char above 127 may
// have.
bool EqualNoCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The configuration file at the name's path below the installation folder, or null. The bare-name
// index holds one file a name, the user's over the installation's, so the path is asked of the
// disk; a name that climbs out of the installation is refused.
const char* FindBelowInstallation(const std::string& name)
{
    CBXShell* shell = GetBXShell();
    const char* current = shell ? shell->GetCurrentFolder() : nullptr;
    if (!current || !*current) return nullptr;
    std::string relative;
    size_t start = 0;
    // Splits at either separator and joins the parts with "/", dropping empty ones:
    // "Data\\Configs//Test" becomes "Data/Configs/Test". A leading separator vanishes too, so the
    // result is always relative. The loop ends because start moves past each separator, and past
    // the end after the last part.
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "." || part == "..") return nullptr;
        if (!part.empty()) relative += (relative.empty() ? "" : "/") + part;
        start = end + 1;
    }
    const size_t cut = relative.rfind('/');
    const size_t dot = relative.rfind('.');
    // At least one folder has to remain after the split; "/Test" shrinks to "Test" and finds
    // nothing here.
    if (cut == std::string::npos) return nullptr;
    // A dot before the last separator belongs to a folder, so "v1.2/Test" has no extension and
    // gets one appended. Any other extension than the configuration one is refused, which keeps
    // this lookup from answering with other kinds of files.
    if (dot == std::string::npos || dot < cut)
        relative += ".candidatecfgxml";
    else if (!EqualNoCase(relative.substr(dot), ".candidatecfgxml"))
        return nullptr;
    const std::string path = std::string(current) + "/" + relative;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
    // Callers get a bare pointer, so the string behind it must not move. Nodes of a std::set stay
    // in place as it grows, and a path found again reuses its entry, so the set grows only with
    // the number of different paths.
    static auto* found = new std::set<std::string>();   // the answers stay valid to the end
    return found->insert(path).first->c_str();
}

} // namespace

// A separator anywhere in the name decides the route: with one the disk is asked, without one the
// index. The two do not fall back on each other.
const char* FindCandidateDataFile(const char* name)
{
    if (!name) return nullptr;
    if (std::strpbrk(name, "\\/")) return FindBelowInstallation(name);
    return State().files.FindInAllTypes(name, nullptr);
}

int AddCandidateConfigFolder(const char* folder)
{
    if (!folder || !*folder) return 0;
    return State().files.AddFolder(folder, "*.candidatecfgxml", true, FILEINDEX_TAG_ALL, false);
}

// The order of the steps sets the priority, since a later file replaces an earlier one of the same
// key. The key options are set before the first folder is added, so that stored keys and later
// lookups follow the same rules. Without a shell both folders are skipped.
void RefreshCandidateConfigIndex()
{
    FileIndex& files = State().files;
    files.Clear();
    files.foldCase = true;
    files.stripExtensions = true;
    CBXShell* shell = GetBXShell();
    const char* current = shell ? shell->GetCurrentFolder() : nullptr;
    if (current && *current) AddCandidateConfigFolder((std::string(current) + "\\Data\\Configs").c_str());
    const char* candidates = shell ? shell->GetCandidatesFolder() : nullptr;
    if (candidates && *candidates) AddCandidateConfigFolder((std::string(candidates) + "\\Configs").c_str());
    // Clear dropped the received configurations as well, so they have to be entered again after
    // the folders.
    CCandidateFileListener::Instance().RegisterReceivedConfigs();
}

CCandidateConfig* CCandidateManager::LoadXMLData(const char* name)
{
    const char* found = FindCandidateDataFile(name);
    // The path is copied because the pointer belongs to the index, and loading may run code that
    // changes it.
    const std::string path = found ? found : "";
    CDataDefObjectList objects;
    if (LoadGenericXMLFile(path.c_str(), &objects, 0, nullptr) != S_OK) {
        EchoDebugMessage("CCandidateManager::LoadXMLData Error loading file %s", path.c_str());
        // A failed load can leave objects in the list that were read before the error; their
        // references are given back here.
        for (CDataDefObject* object : objects) object->Release();
        return nullptr;
    }
    CCandidateConfig* config = nullptr;
    for (CDataDefObject* object : objects)
        if (object->GetTypeId() == kElemCandidateConfig) config = static_cast<CCandidateConfig*>(object);
    // The result needs its own reference before the list's references go, otherwise the last
    // Release could destroy it. If the file holds several configurations, the loop above leaves
    // the last one here.
    if (config) config->AddRef();
    for (CDataDefObject* object : objects) object->Release();
    return config;
}

// The cache key is the name as the caller wrote it, not the path it led to. A failed load is not
// remembered, so the next request tries the file again.
CCandidateConfig* GetCandidateConfigFromFile(const char* name)
{
    if (!name) return nullptr;
    if (CCandidateConfig* cached = Lookup(State().configsByFile, name)) return cached;
    CCandidateConfig* config = CCandidateManager::LoadXMLData(name);
    if (!config) return nullptr;
    return Enter(State().configsByFile, name, config);
}

// Only the cache's reference is dropped. Holders of the old configuration keep using it, while the
// next request by this name loads a new object.
void ForgetCandidateConfigFile(const char* name)
{
    if (!name) return;
    Registry<CCandidateConfig>& cache = State().configsByFile;
    auto it = cache.find(name);
    if (it == cache.end()) {
        if (const char* path = FindCandidateDataFile(name)) it = cache.find(path);
    }
    if (it == cache.end()) return;
    CCandidateConfig* config = it->second;
    // The entry goes before the Release, so the cache never holds a pointer to an object that may
    // already be destroyed.
    cache.erase(it);
    config->Release();
}

namespace {
// Plain function pointers let the scene cache join in without this code depending on it; they stay
// null until SetCandidateSceneHooks is called, hence the tests before each call.
void (*g_releaseScenes)() = nullptr;
void (*g_forgetScenes)() = nullptr;
} // namespace

void SetCandidateSceneHooks(void (*release)(), void (*forget)())
{
    g_releaseScenes = release;
    g_forgetScenes = forget;
}

// The order matters for the report: an object still referenced by something released later would
// be logged as leaked. Scenes therefore go first, candidates and definitions next, and the
// catalogue's parts last.
void ReleaseCandidateRegistries(int32_t releaseScenes)
{
    if (releaseScenes && g_releaseScenes) g_releaseScenes();
    Registries& s = State();
    Empty(s.candidates, [](const std::string& name, classCandidate*, LONG left) {
        EchoDebugMessage("CandidateManager LEAK: Candidate '%s' leaked.  %ld extra refs.", name.c_str(),
                         static_cast<long>(left));
    });
    Empty(s.candidatesFromFile, [](const std::string& name, classCandidateFromFile* object, LONG left) {
        EchoDebugMessage("CandidateManager LEAK: Candidate From File %p '%s' leaked.  %ld extra refs.",
                         static_cast<void*>(object), name.c_str(), static_cast<long>(left));
    });
    // Nothing is reported here, because a configuration can also stand in the by-name registry and
    // would then rightly have a reference left. Releasing the cache first keeps its reference out
    // of the count taken for that registry next.
    Empty(s.configsByFile, [](const std::string&, CCandidateConfig*, LONG) {});
    Empty(s.configs, [](const std::string& name, CCandidateConfig*, LONG left) {
        EchoDebugMessage("CandidateManager LEAK: Candidate Config '%s' leaked.  %ld extra refs.", name.c_str(),
                         static_cast<long>(left));
    });
    Empty(s.elements, [](const std::string& name, CCandidateElement*, LONG left) {
        EchoDebugMessage("CandidateManager LEAK: Candidate Element '%s' leaked.  %ld extra refs.", name.c_str(),
                         static_cast<long>(left));
    });
    Empty(s.palettes, [](const std::string& name, CCandidateMaterialPalette*, LONG left) {
        EchoDebugMessage("CandidateManager LEAK: Candidate MaterialPalette '%s' leaked.  %ld extra refs.",
                         name.c_str(), static_cast<long>(left));
    });
    Empty(s.materials, [](const std::string& name, CCandidateMaterial*, LONG left) {
        EchoDebugMessage("CandidateManager LEAK: Candidate Material '%s' leaked.  %ld extra refs.", name.c_str(),
                         static_cast<long>(left));
    });
}

void ResetCandidateManager()
{
    InstallCandidateCreators();
    InstallCandidateRegistrySaving();
    CCandidateFileListener::Install();
    // The slots are forgotten before the release below calls the scenes' release hook, so that
    // hook no longer meets the old scenes.
    if (g_forgetScenes) g_forgetScenes();
    ReleaseCandidateRegistries(1);
}

CandidateRegistryCounts GetCandidateRegistryCounts()
{
    const Registries& s = State();
    // The values are matched to the struct's fields by position and all are size_t, so a swapped
    // pair would compile without complaint. Keep this order equal to the declaration.
    return {s.materials.size(), s.palettes.size(), s.elements.size(), s.configs.size(),
            s.configsByFile.size(), s.candidates.size(), s.candidatesFromFile.size()};
}

// The creators register what they make, so an object built through the factory has a registry
// entry as well as the reference handed to the factory's caller.
void InstallCandidateCreators()
{
    RegisterDataDefCreator(kElemCandidateElement, [](const char* name) -> CDataDefObject* {
        return CreateCandidateElement(name);
    });
    RegisterDataDefCreator(kElemCandidateMaterial, [](const char* name) -> CDataDefObject* {
        return CreateCandidateMaterial(name);
    });
    RegisterDataDefCreator(kElemCandidateMaterialPalette, [](const char* name) -> CDataDefObject* {
        return CreateCandidateMaterialPalette(name);
    });
    RegisterDataDefCreator(kElemCandidateConfig, [](const char* name) -> CDataDefObject* {
        return CreateCandidateConfig(name);
    });
    // The world's candidates take their looks, definitions and stage from here.
    SetCandidateLooks(&CandidateLookService::Instance());
}
