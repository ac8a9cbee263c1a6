// A confirmed move of a character's map icon: from the move's tick on, a travelling icon flies
// along an eased path to the target state; on arrival the character's icon stands there and the
// main window hears of it. The flight is only the move's picture: the campaign took the move
// when its record was applied, so how far the frames have carried the flight decides nothing.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"

// The ten words a confirmed move hands to its process.
struct MoveCharacterRecord {
    int32_t iconId = -1;
    float target[3] = {0, 0, 0};
    int32_t targetState = -1;
    int32_t startTick = 0;
    int32_t extra = 0;           // carried, not used by the move
    int32_t speedIndex = 0;      // 0, 1 or 2
    int32_t elapsedMs = 0;       // already gone since the start tick
    // The vehicle's icon as the deciding machine chose it; 0: made from the start tick here.
    int32_t travellingIconId = 0;
    // Where the flight leaves from, taken when the move was applied (an earlier flight of the
    // icon that still flew has landed by then); without it, the icon's place at the start.
    bool hasFrom = false;
    float from[3] = {0, 0, 0};
};

class CMoveCharacterProcess : public CProcess {
public:
    static constexpr int kProcessType = 13;
    static constexpr int kComputerCandidateType = 11;   // the computer opponent's candidate
    static constexpr int kLocalCandidateType = 12;      // the local player's candidate
    // The window message of an arrival: (icon identifier, 0).
    static constexpr uint32_t kArrivalMessage = 1533;

    explicit CMoveCharacterProcess(const MoveCharacterRecord& record);
    ~CMoveCharacterProcess() override;

    void OnInitialize() override;
    void OnUpdate(unsigned long ms) override;

    // (sin((t - 0.5) pi) + 1) / 2: slow off, fast in the middle, slow in.
    static float Ease(float progress);
    // The game controller's marks of a computer or local candidate flight on screen are set at
    // its start and cleared when it goes. They hold the player's keys and the save screen, never
    // a rule of the campaign: the campaign took the move when its record was applied.
    // Map units per millisecond of a speed index (an unknown index moves at the first speed).
    static float SpeedOf(int32_t index);
    // The live move of an icon, or null.
    static CMoveCharacterProcess* FindMove(int32_t iconId);

    const MoveCharacterRecord& GetRecord() const { return m_record; }
    float GetTotalDistance() const { return m_total; }
    float GetTravelled() const { return m_travelled; }
    float GetHeading() const { return m_heading; }
    int32_t GetTravellingIconId() const { return m_travellingIcon; }
    // The dust effects' ids in the particle effect manager (-1: none, or stopped).
    int32_t GetEffectId(int index) const { return index >= 0 && index < 2 ? m_effects[index] : -1; }
    bool HasArrived() const { return m_arrived; }
    // Where the path stands now (start position plus the eased share of the way).
    void GetPosition(float out[3]) const;
    // Ends the flight at once, the icon standing at its target (a later move of the same icon
    // starts from there); a flight not yet started just goes.
    void Land();

private:
    void Arrive();
    // Where the vehicle's origin goes for the path's point: its "Candidate" frame rides on the
    // path (turned as the vehicle is drawn: upright, then by the heading).
    void GetVehicleOrigin(const float position[3], float out[3]) const;
    void TurnLikeTheVehicle(const float offset[3], float out[3]) const;
    void PlaceTravellingIcon(const float origin[3]);
    // The two dust effects follow the emitter frames (or the path itself without them).
    void PlaceEffects(const float position[3], const float origin[3]);
    void StopEffects();

    MoveCharacterRecord m_record;
    float m_speed = 0.025f;
    float m_start[3] = {0, 0, 0};
    float m_direction[3] = {0, 0, 0};
    float m_total = 0.0f;
    float m_travelled = 0.0f;
    float m_heading = 0.0f;
    int32_t m_travellingIcon = -1;
    int32_t m_effects[2] = {-1, -1};
    float m_emitterOffsets[2][3] = {};
    float m_characterOffset[3] = {};
    int m_emitters = 0;
    bool m_offsetsRead = false;
    bool m_started = false;
    bool m_arrived = false;
    bool m_registered = false;
    int m_markedType = 0;
};
