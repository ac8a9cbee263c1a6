// The candidate creator's registries: every candidate-related object of the running program by
// name (configurations, the catalogue's elements, materials and palettes, candidates in play
// and candidate definitions), configuration files loaded on demand, and the leak report when
// the registries are emptied. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCandidateConfig;
class CCandidateElement;
class CCandidateMaterial;
class CCandidateMaterialPalette;
class classCandidate;
class classCandidateFromFile;
class SaveReader;
class SaveWriter;

// Every creation and lookup answers its object with one reference for the caller; a registry
// holds one reference per entry. Null names give null and create nothing.
CCandidateElement* CreateCandidateElement(const char* name);
CCandidateMaterial* CreateCandidateMaterial(const char* name);
CCandidateMaterialPalette* CreateCandidateMaterialPalette(const char* name);
// A candidate built from both when both are given, else an empty one; registered under the
// definition's internal name, or "Candidate" with a unique suffix.
classCandidate* CreateCandidateForConfig(classCandidateFromFile* definition, CCandidateConfig* config);
// An empty candidate named and registered under the name.
classCandidate* CreateNamedCandidate(const char* name);
// A new candidate definition, a copy of the source when one is given, otherwise empty;
// registered under the source's internal name, or "CandidateFromFile" with a unique suffix.
classCandidateFromFile* CreateCandidateFromFile(classCandidateFromFile* source);
classCandidateFromFile* CreateNamedCandidateFromFile(const char* name);

CCandidateConfig* GetCandidateConfigByName(const char* name);
// The stem itself when no configuration is registered under it, else the stem with the first
// free "_2", "_3", ... suffix.
std::string FreeCandidateConfigName(const char* stem);
CCandidateElement* GetCandidateElementByName(const char* name);
CCandidateMaterial* GetCandidateMaterialByName(const char* name);
// Null for a null or empty name; an unregistered name is created (CreateNamedCandidate).
classCandidate* GetCandidateByName(const char* name);
// The first palette, in name order, that serves the material slot.
CCandidateMaterialPalette* FindPaletteForSlot(int32_t materialSlot);
// Empties the list, then appends (each with a reference) the elements, in name order, of the
// type (16: any) that fit the gender (2: any; an element of Sex 2 fits both), leaving out
// hidden ones and ones whose unlock tag is not set when asked to.
void GetCandidateElements(std::vector<CCandidateElement*>& out, int32_t type, int32_t gender, int32_t excludeHidden,
                          int32_t onlyUnlocked);

// The candidate file index: a file that exists is indexed under its key (replacing an older
// entry); a name's indexed path, or null. A bare name finds the file its key names, whichever
// folder it came from (a user's over the installation's); a name with folders
// ("Data/Configs/Agent_Kook.candidatecfgxml") finds only the configuration file at that path below
// the installation folder (either separator, any letter case, the extension optional), so a
// user's or a peer's file of the same name never stands in for it; a name that leaves the
// installation folder finds nothing.
void RegisterCandidateDataFile(const char* path);
const char* FindCandidateDataFile(const char* name);
// Indexes every "*.candidatecfgxml" of the folder (replacing entries of their keys); the number
// of files found.
int AddCandidateConfigFolder(const char* folder);
// Rebuilds the index of configuration files: the installation's "Data\Configs", then the user's
// "Candidates\Configs" (a user's file takes the place of a stock one of its name), then the
// configurations received in the current match. The shell calls it once the data files are
// loaded; the creator after it wrote a configuration.
void RefreshCandidateConfigIndex();
// A configuration of a file by name, read once and then cached by name; null for a null name
// or a file that cannot be read (nothing is cached then). The caller gets a reference of its own.
CCandidateConfig* GetCandidateConfigFromFile(const char* name);
// Drops the cached configuration so that the next request reads the file again.
void ForgetCandidateConfigFile(const char* name);

class CCandidateManager {
public:
    // Loads a configuration file by indexed name through the generic loader: the file's last
    // configuration with one reference, or null ("CCandidateManager::LoadXMLData Error loading
    // file %s" logged when the loader fails).
    static CCandidateConfig* LoadXMLData(const char* name);
};

// Releases every registry's reference (candidates, candidates from file, [scenes], the by-file
// cache, configurations, elements, palettes, materials) and reports objects still held
// elsewhere; the registries are empty afterwards.
void ReleaseCandidateRegistries(int32_t releaseScenes);
// The candidate scenes' cache joins the registries' release (the first) and the reset (the
// second, which forgets the slots unreleased) once a scene was requested.
void SetCandidateSceneHooks(void (*release)(), void (*forget)());
// Forgets the scene slots and empties the registries: the start of game initialisation. Also
// installs the creator's parts of the game: its creation functions, its saved-game record and
// its listener for configurations received from a peer.
void ResetCandidateManager();

// Saved games: the seven registries (materials, palettes, elements, configurations by name and
// by file, candidates, candidates from file), each a count and its named records.
void SaveCandidateRegistries(SaveWriter& out);
// Reads the seven lists and, only when all of them read well, replaces the registries with what
// they hold (configurations of both lists come back by name; the by-file cache starts empty).
// False, with the registries untouched, for a damaged record.
bool RestoreCandidateRegistries(SaveReader& in);
// The two passes of a saved game's load: reading keeps what the record held without touching
// the registries (null for a damaged record); applying replaces the registries with it.
std::shared_ptr<void> ReadCandidateRegistries(SaveReader& in);
void ApplyCandidateRegistries(const std::shared_ptr<void>& read);
// Makes the registries part of every saved game the world writes and reads.
void InstallCandidateRegistrySaving();

// How many entries each registry holds (materials, palettes, elements, configurations by name,
// by file, candidates, candidates from file).
struct CandidateRegistryCounts {
    size_t materials, palettes, elements, configs, configsByFile, candidates, candidatesFromFile;
};
CandidateRegistryCounts GetCandidateRegistryCounts();

// Installs the candidate creator's creation functions in the data-definition factory and its
// service to the world (looks, definitions, the campaign's stage).
void InstallCandidateCreators();
