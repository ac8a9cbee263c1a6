// An interview invitation on the map: the forum's icon stands in its state for one week of the
// campaign and then goes. The process is written into saved games, so a loaded campaign shows the
// invitation again until the same week ends.
#pragma once

#include <cstdint>

#include "game/shell/CSaveProcess.h"

class CParticleEffect;

class CPlaceInterviewProcess : public CSaveProcess {
public:
    static constexpr int kProcessType = 14;
    // The window message that offers the local player an interview (player, forum slot).
    static constexpr uint32_t kOfferMessage = 1534;

    // A loaded process is made with state -1 and side -1 and then reads its record.
    CPlaceInterviewProcess(int32_t state = -1, int32_t forumSlot = -1, int32_t side = -1);
    ~CPlaceInterviewProcess() override;

    // The icon the dispatcher placed already for this invitation (the process then only keeps
    // and ends it).
    void AdoptIcon(int32_t iconId) { m_iconId = iconId; }

    void OnInitialize() override;
    void OnUpdate(unsigned long ms) override;
    bool Save(SaveWriter& out) override;
    bool Load(SaveReader& in) override;

    // The icon of a live invitation standing in the state (on this machine's map), -1 when none.
    static int32_t FindIconInState(int32_t state);

    int32_t GetState() const { return m_state; }
    int32_t GetForumSlot() const { return m_forumSlot; }
    int32_t GetEndWeek() const { return m_endWeek; }
    int32_t GetIconId() const { return m_iconId; }
    const float* GetIconPosition() const { return m_position; }
    // The glow kept over the icon while the invitation stands (null before the icon is seen and
    // after the process ends).
    const CParticleEffect* GetHighlightEffect() const { return m_highlightEffect; }

    // How far the glow floats over the icon, and over it while its state is lifted as the
    // selected one (the map's up is -z).
    static constexpr float kHighlightLift = 0.025f;
    static constexpr float kRaisedHighlightLift = 0.875f;

private:
    // The side whose party colours the icon: the one it was set up for, else (a loaded
    // invitation) the slot's attendee or the local player.
    int32_t IconSide() const;
    void PlaceIcon();
    void NoteIconPlaced();
    // The glow and the one-shot burst at the icon, once its record is on this map.
    void StartEffects(int32_t side);
    void FollowIcon();
    // Whether the map draws the invitation's state raised (its icons lifted with it).
    bool StateRaised() const;
    void ReleaseHighlight();

    int32_t m_state;
    int32_t m_forumSlot;
    int32_t m_side;
    int32_t m_endWeek = -1;
    int32_t m_iconId = -1;
    int32_t m_highlight = -1;   // the glow's effect identifier, as saved
    // Held by reference rather than looked up by identifier: identifiers start again with a new
    // particle manager, and a loaded game's saved one names an effect of another run.
    CParticleEffect* m_highlightEffect = nullptr;
    bool m_effectsMade = false;
    bool m_raised = false;
    float m_position[3] = {0.0f, 0.0f, 0.0f};
    bool m_loaded = false;
    bool m_noted = false;
};
