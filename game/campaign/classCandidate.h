// The candidate in play: a candidate definition plus the campaign's stamina, position on the
// map, appearance and gender word.
#pragma once

#include <cstdint>
#include <string>

#include "game/content/classCandidateFromFile.h"

class CCandidateConfig;
class SaveReader;
class SaveWriter;

class classCandidate : public classCandidateFromFile {
public:
    // The name of the random appearance a candidate gets when none was given.
    static constexpr const char* kRandomConfigName = "RandomCandidateConfig";

    // A copy of the definition with the config (one reference kept) or, without one, a random
    // appearance; stamina is Stamina + 4 and the candidate stands in its home state of the
    // world's map.
    classCandidate(const classCandidateFromFile& definition, CCandidateConfig* config);
    ~classCandidate() override;

    // One added reference, null when none; a candidate read from a saved game takes the
    // configuration its Config value names at the first request.
    CCandidateConfig* GetConfig();

    int32_t GetCurrentStamina() const { return m_stamina; }
    bool HasStamina(int32_t amount) const;        // compared as unsigned numbers
    bool AddStamina(int32_t delta);               // false (and 0) when the result is negative
    void ResetStamina();                          // Stamina + 4
    int32_t GetCurrentState() const { return m_currentState; }
    void SetCurrentState(int32_t state) { m_currentState = state; }
    uint32_t GetNeedsMoney() const { return m_needsMoney; }
    void SetNeedsMoney(uint32_t on) { m_needsMoney = on; }
    int32_t GetCandidateNumber() const { return m_candidateNumber; }
    int32_t GetMapObjectId() const { return m_mapObjectId; }
    // The candidate's figure on the map: a map object "Candidate <number>" of the object type
    // `number` (the side), kept by identifier (-1 when none could be made), at a fifth of its size.
    void CreateMapObject(int32_t number);
    int32_t GetSide() const { return m_side; }
    void SetSide(int32_t side) { m_side = side; }
    // "Male" or "Female" of string table "Common".
    const std::string& GetGenderWord() const { return m_genderWord; }

    // Saved games.
    struct SaveLoadTag {};
    // An empty candidate for the saved-game reader to fill: it gets no appearance of its own,
    // so reading a file draws nothing from the game's generators.
    explicit classCandidate(SaveLoadTag);
    // The candidate record: the attributes, number, map object, stamina, state, needs-money
    // flag and gender word. mapName names the map of the home state.
    void WriteSaveRecord(SaveWriter& out, const std::string& mapName) const;
    bool ReadSaveRecord(SaveReader& in, const std::string& mapName);

private:
    void FillGenderWord();

    CCandidateConfig* m_config = nullptr;    // one reference
    int32_t m_candidateNumber = -1;
    int32_t m_mapObjectId = -1;
    int32_t m_stamina = 0;
    int32_t m_currentState = -1;
    uint32_t m_needsMoney = 0;
    std::string m_genderWord;
    int32_t m_side = -1;
};
