// The candidate in play: stamina and the appearance it is shown with.
#include "game/campaign/classCandidate.h"
#include "game/campaign/SaturatingMath.h"

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/CandidateLooks.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/shell/GameStrings.h"

classCandidate::classCandidate(const classCandidateFromFile& definition, CCandidateConfig* config)
{
    CopyFrom(definition);
    if (config) {
        config->AddRef();
        m_config = config;
    } else {
        DebugMessage("WARNING: No config specified for candidate, randomizing config");
        // Each random look keeps a name of its own in the registry, and a candidate that names no
        // look of its own names it: a saved game carries the registry and the name, so a load
        // finds this look again. Under one shared name a second random look pushed the first out
        // of the registry.
        std::string name;
        ICandidateLooks* looks = GetCandidateLooks();
        m_config = looks ? looks->RandomLook(kRandomConfigName, name) : nullptr;
        if (m_config && classCandidateFromFile::GetConfig().empty()) SetConfig(name.c_str());
    }
    m_stamina = GetStamina() + 4;
    classWorld* world = GetWorld();
    m_currentState = GetHomeState(world ? world->GetMapName().c_str() : "");
    FillGenderWord();
}

classCandidate::~classCandidate()
{
    if (m_config) m_config->Release();
}

void classCandidate::FillGenderWord()
{
    const bool female = m_config && m_config->GetGender() == 1;
    StringTableManager* tables = GetStringTables();
    const char* text = tables ? tables->GetString("Common", female ? "Female" : "Male") : nullptr;
    m_genderWord = text ? text : (female ? "Female" : "Male");
}

CCandidateConfig* classCandidate::GetConfig()
{
    // A candidate read from a saved game finds its look by its Config value once the game's
    // registries are back: the registered configuration of that name, else its file.
    if (!m_config) {
        const std::string& name = classCandidateFromFile::GetConfig();
        ICandidateLooks* looks = GetCandidateLooks();
        if (looks && !name.empty()) m_config = looks->LookByName(name.c_str());
    }
    if (m_config) m_config->AddRef();
    return m_config;
}

bool classCandidate::HasStamina(int32_t amount) const
{
    return static_cast<uint32_t>(m_stamina) >= static_cast<uint32_t>(amount);
}

bool classCandidate::AddStamina(int32_t delta)
{
    m_stamina = SaturatingAdd(m_stamina, delta);
    if (m_stamina < 0) {
        m_stamina = 0;
        return false;
    }
    return true;
}

void classCandidate::ResetStamina() { m_stamina = GetStamina() + 4; }
