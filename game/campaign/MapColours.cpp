// The map's colouring modes: awareness, wealth, electoral votes, polls, margins, party make-up,
// results and integrity, with the colour conversions they use.
#include "game/campaign/MapColours.h"

#include <algorithm>
#include <cmath>

#include "game/campaign/CampaignActionObjects.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"

HslColour RgbToHsl(const MapColour& c)
{
    const float r = c[0], g = c[1], b = c[2];
    const float hi = std::max({r, g, b});
    const float lo = std::min({r, g, b});
    HslColour out;
    out.lightness = (hi + lo) / 2.0f;
    const float diff = hi - lo;
    // Black, white and greys are caught first because the divisors below reach zero at lightness 0
    // and 1. For (0.5, 0.5, 1) the lightness is 0.75 and the saturation 0.5 / 0.5 = 1.
    if (out.lightness == 0.0f || out.lightness == 1.0f || diff == 0.0f) out.saturation = 0.0f;
    else if (out.lightness < 0.5f) out.saturation = diff / (2.0f * out.lightness);
    else out.saturation = diff / (2.0f - 2.0f * out.lightness);
    if (diff == 0.0f) return out;
    float h = 0.0f;
    // The second test in each line settles ties, so exactly one line applies. Yellow (1, 1, 0)
    // takes only the green line, -1 + 2 = 1, hue 60. Magenta (1, 0, 1) takes only the red line and
    // gets -60, a negative hue that HslToRgb accepts.
    if (r == hi && g != hi) h += (g - b) / diff;
    if (g == hi && b != hi) h += (b - r) / diff + 2.0f;
    if (b == hi && r != hi) h += (r - g) / diff + 4.0f;
    out.hue = 60.0f * h;
    return out;
}

MapColour HslToRgb(const HslColour& hsl)
{
    // fmod keeps the sign, so a negative hue needs one more turn: -60 becomes 300.
    float hue = std::fmod(hsl.hue, 360.0f);
    if (hue < 0.0f) hue += 360.0f;
    float c[3];
    // In each third of the circle one channel is zero and the other two cross over, each held at 1
    // for half of the way: hue 90 gives (0.5, 1, 0).
    if (hue < 120.0f) {
        c[0] = std::min((120.0f - hue) / 60.0f, 1.0f);
        c[1] = std::min(hue / 60.0f, 1.0f);
        c[2] = 0.0f;
    } else if (hue < 240.0f) {
        c[0] = 0.0f;
        c[1] = std::min((240.0f - hue) / 60.0f, 1.0f);
        c[2] = std::min((hue - 120.0f) / 60.0f, 1.0f);
    } else {
        c[0] = std::min((hue - 240.0f) / 60.0f, 1.0f);
        c[1] = 0.0f;
        c[2] = std::min((360.0f - hue) / 60.0f, 1.0f);
    }
    MapColour out{0.0f, 0.0f, 0.0f, 1.0f};
    const float s = hsl.saturation, l = hsl.lightness;
    for (int i = 0; i < 3; ++i) {
        // Saturation mixes the pure hue with an even 1, then lightness scales it toward black or
        // white. Lightness 0.75, saturation 1 and pure blue give v = 0, 0, 2 and so (0.5, 0.5, 1).
        const float v = 1.0f - s + 2.0f * s * c[i];
        out[i] = l < 0.5f ? l * v : 2.0f * l - 1.0f + (1.0f - l) * v;
    }
    return out;
}

MapColour BlendFromGrey(const MapColour& target, float t)
{
    MapColour out{0.0f, 0.0f, 0.0f, 1.0f};
    // t isn't limited here: 0 gives the grey, 1 the target, and a value outside that range
    // overshoots.
    for (int i = 0; i < 3; ++i) out[i] = kMapGrey[i] + t * (target[i] - kMapGrey[i]);
    return out;
}

MapColour AwarenessColour(const MapColour& target, float t)
{
    MapColour colour = BlendFromGrey(target, t);
    if (t > 0.5f) {
        HslColour hsl = RgbToHsl(colour);
        // This replaces the blend's own lightness with one that climbs from 0.5 to 0.75 as t goes
        // from 0.5 to 1; t = 0.8 gives 0.65.
        hsl.lightness = (t - 0.5f) * 0.5f + 0.5f;
        colour = HslToRgb(hsl);
    }
    return colour;
}

// The entries repeat the blends and constants that UpdateMapColors paints with, so a change to a
// mode's colours there has to be made here too.
std::vector<MapLegendEntry> MapLegend(const classWorld& world, uint32_t mode)
{
    MapColour left, right;
    world.GetPartyColor(0, left);
    world.GetPartyColor(1, right);
    switch (mode) {
    case 1:
        return {{AwarenessColour(kAwarenessTarget, 0.0f), "LegendAwarenessNone"},
                {AwarenessColour(kAwarenessTarget, 0.5f), "LegendAwarenessHalf"},
                {AwarenessColour(kAwarenessTarget, 1.0f), "LegendAwarenessFull"}};
    case 2:
        return {{BlendFromGrey(kWealthTarget, 0.0f), "LegendWealthLeast"},
                {BlendFromGrey(kWealthTarget, 0.5f), "LegendWealthMiddle"},
                {BlendFromGrey(kWealthTarget, 1.0f), "LegendWealthMost"}};
    case 3:
        return {{BlendFromGrey(kVotesTarget, 0.0f), "LegendVotesFewest"},
                {BlendFromGrey(kVotesTarget, 0.5f), "LegendVotesMiddle"},
                {BlendFromGrey(kVotesTarget, 1.0f), "LegendVotesMost"}};
    case 4:
        return {{kMapGrey, "LegendNoLead"},
                {BlendFromGrey(left, 0.35f), "LegendLeads", 0},
                {BlendFromGrey(right, 0.35f), "LegendLeads", 1},
                {kBattlegroundColour, "LegendBattleground"},
                {left, "LegendLeadsStrongly", 0},
                {right, "LegendLeadsStrongly", 1}};
    case 7:
        return {{kMapGrey, "LegendNotPlanned"}, {left, "LegendPlanned", 0}, {right, "LegendPlanned", 1}};
    default: return {};
    }
}

// out is filled even when the result is false, so callers such as UpdateMapColors can ignore the
// return value.
bool classWorld::GetPartyColor(int32_t party, std::array<float, 4>& out) const
{
    if (party < 0 || party > 2) {
        out = kMapGrey;
        return false;
    }
    if (!m_scenario) {
        out = {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f};
        return false;
    }
    m_scenario->GetPartyColor(out, party);
    return true;
}

// lastState is inclusive: 5 repaints states 0 to 5, while a negative or too large index repaints
// them all. Nothing is painted while the active player doesn't exist.
void classWorld::UpdateMapColors(int32_t lastState)
{
    const int32_t local = static_cast<int32_t>(m_activePlayer);
    if (!GetPlayer(local)) return;
    const int32_t other = 1 - local;
    const int32_t count = GetStateCount();
    const int32_t end = (lastState < 0 || lastState >= count) ? count : lastState + 1;
    const uint32_t mode = m_mapMode;
    CampaignActionObjects& a = Actions();

    // The scan covers all states even when only some are repainted, because the shades are
    // relative to the whole map. The result is kept while rangesKnown stays set, so changed wealth
    // or electoral votes need that flag cleared.
    if ((mode == 2 || mode == 3) && !a.rangesKnown) {
        bool first = true;
        for (int32_t i = 0; i < count; ++i) {
            CState* s = GetState(i);
            if (!s) continue;
            const uint32_t w = s->GetWealth(), v = s->GetElecVotes();
            if (first || w < a.wealthMin) a.wealthMin = w;
            if (first || w > a.wealthMax) a.wealthMax = w;
            if (first || v < a.votesMin) a.votesMin = v;
            if (first || v > a.votesMax) a.votesMax = v;
            first = false;
        }
        a.rangesKnown = true;
    }
    // A map whose states are all alike has no range: every state sits at its start.
    auto rangeT = [](uint32_t value, uint32_t lo, uint32_t hi) {
        // The test also prevents a division by zero; 30 in a range of 10 to 50 gives 0.5.
        return hi > lo ? static_cast<float>(value - lo) / static_cast<float>(hi - lo) : 0.0f;
    };

    MapColour left, right;
    GetPartyColor(0, left);
    GetPartyColor(1, right);
    // The order matters to the poll mode, which computes an index: 0 and 1 are for no lead, 2 and
    // 3 for the left, 4 and 5 for the right, the odd one of each pair being the stronger colour.
    const MapColour palette[6] = {kMapGrey, kBattlegroundColour, BlendFromGrey(left, 0.35f), left,
                                  BlendFromGrey(right, 0.35f), right};
    const bool campaignRunning = m_currentWeek <= m_lastWeek;

    for (int32_t i = 0; i < end; ++i) {
        CState* s = GetState(i);
        if (!s) continue;
        MapColour colour = kMapGrey;
        bool paint = true;
        int32_t display = 1;
        switch (mode) {
        case 0:
            colour = {1.0f, 1.0f, 1.0f, 1.0f};
            display = 0;
            break;
        case 1: case 11: {
            const float aw = s->GetPlayerStateValue(mode == 1 ? local : other);
            // Awareness of 5, where a new campaign starts each state, stays grey; 52.5 gives 0.5
            // and 100 gives 1.
            const float t = std::max(aw - 5.0f, 0.0f) / 95.0f;
            colour = AwarenessColour(mode == 1 ? kAwarenessTarget : MapColour{0.0f, 1.0f, 0.0f, 1.0f}, t);
            break;
        }
        case 2:
            colour = BlendFromGrey(kWealthTarget, rangeT(s->GetWealth(), a.wealthMin, a.wealthMax));
            break;
        case 3:
            colour = BlendFromGrey(kVotesTarget, rangeT(s->GetElecVotes(), a.votesMin, a.votesMax));
            break;
        case 4: {
            PartyTriple poll;
            s->ComputePoll(poll, campaignRunning);
            poll.DistributeUndecided();
            int32_t n = 0;
            const int32_t largest = poll.GetLargestIndex();
            // A lead needs a margin above 0.1, and index 3 counts as no lead. Awareness above 50
            // for either side then moves one step up: a left lead of 0.2 with awareness 60 gives 2
            // + 1 = 3, the full left colour.
            if (largest != 3 && std::fabs(s->GetMargin()) > 0.1f) n = largest == 0 ? 2 : 4;
            if (s->GetPlayerStateValue(0) > 50.0f || s->GetPlayerStateValue(1) > 50.0f) ++n;
            colour = palette[n];
            // Painting in this mode also changes state: the seen marks let each state raise a tip
            // flag once. StartNewGame clears the marks at its end, after its own repaints. Strong
            // leads are not marked before week 2.
            if (n == 1 && !s->GetBattlegroundSeen()) {
                s->SetBattlegroundSeen(1);
                a.battlegroundTipShown = true;
            }
            if ((n == 3 || n == 5) && !s->GetStrongLeadSeen() && m_currentWeek > 1) {
                s->SetStrongLeadSeen(1);
                a.strongLeadTipShown = true;
            }
            break;
        }
        case 5: {
            if (s->GetPlayerStateValue(0) > 15.0f || s->GetPlayerStateValue(1) > 15.0f) {
                float m = s->GetMargin();
                // Subtracting the dead zone of 0.02 below lets the tint start from grey without a
                // jump: a margin of 0.12 blends by 0.1.
                if (std::fabs(m) < 0.02f) m = 0.0f;
                colour = BlendFromGrey(m >= 0.0f ? left : right, std::max(std::fabs(m) - 0.02f, 0.0f));
            }
            break;
        }
        case 6: {
            float d;
            // With a network role the plain party shares are compared; otherwise the view shares
            // are, the middle one counting a fifth toward the left. Views of 40, 25 and 35 give 40
            // + 5 - 35 = 10, a blend of 0.2; a difference of 50 gives the full tint.
            if (m_networkRole != 0) d = s->GetPartyShare(0) - s->GetPartyShare(1);
            else d = static_cast<float>(s->GetViewShare(0)) + 0.2f * static_cast<float>(s->GetViewShare(1)) -
                     static_cast<float>(s->GetViewShare(2));
            const MapColour target = d >= 0.0f ? MapColour{0.5f, 0.5f, 1.0f, 1.0f} : MapColour{1.0f, 0.5f, 0.5f, 1.0f};
            colour = BlendFromGrey(target, std::min(std::fabs(d) / 50.0f, 1.0f));
            break;
        }
        case 7: {
            const int32_t winner = GetStateOutcome(i);
            // The outcome is a side; its colour is that side's party's. A state without a
            // recorded winner stays grey outside the strategy view.
            const classPlayer* player = (winner == 0 || winner == 1) ? GetPlayer(winner) : nullptr;
            if (player) {
                GetPartyColor(player->GetParty(), colour);
            } else if (m_actionMode == 18) {
                // The strategy view: the party the player projects for the state, which a click
                // on the map flips, so the map shows the projection being planned.
                const int32_t party = GetStateAllegiance(i);
                if (party == 0 || party == 1) GetPartyColor(party, colour);
            }
            break;
        }
        case 8:
            // Skips both calls at the foot of the loop, so colour and display value stay as they
            // were; the default case keeps the colour too but sets the display value to 0.
            continue;
        case 10: {
            classPlayer* p = GetPlayer(other);
            // This shows the opponent's integrity, not the active player's; without an opponent
            // the state is grey, and a modifier of 10 gives the full tint.
            const float integrity = p ? p->GetModifier("_INTEGRITY", i) : 0.0f;
            colour = BlendFromGrey({0.5f, 0.5f, 1.0f, 1.0f}, integrity / 10.0f);
            break;
        }
        default:
            paint = false;
            display = 0;
            break;
        }
        if (paint) s->SetMeshColor(colour);
        s->SetDisplayValue(display);
    }
}
