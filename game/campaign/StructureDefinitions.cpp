// The ten structure definitions the world keeps (nothing, headquarters, consulting offices and
// outreach centres at three levels) and the map-object types with their models.
#include <atomic>
#include <cstdio>

#include "engine/foundation/DebugLog.h"
#include "game/campaign/ActionTexts.h"
#include "game/campaign/CHeadquarters.h"
#include "game/campaign/CampaignActionObjects.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"

namespace {

// Turns a fixed table into the world's ten reference-counted structure definitions, and fills the
// table of map-object types with their models. SetupMapObjectTypes drives both: it rebuilds the
// definitions, resets and fills each object type, marks the table ready and then calls the
// registered graphics maker, if there is one. The lookups for level, next cost and base awareness
// go through GetStructureDef, which treats a structure type as a position in the list, so table
// order and list order must agree.
struct StructureRow {
    int32_t level;
    // Null for type 0 alone, which is why that row must not reach the text lookup.
    const char* descriptionKey;
    // Whether the description is passed through ApplyActionTextTags before it is stored.
    bool tags;
    int32_t cost;
    // ApplyWeeklyStructures adds this to the player's funds for types 1 to 3; the other rows hold
    // 0.
    int32_t amount;
    float awareness;
    int32_t capital;
    int32_t clout;
};

// The row index is the structure type, and each group of three runs from level 1 to 3. Upgrading
// adds 1 to the type and the weekly pass tests type ranges, so reordering rows would change the
// rules of the game.
constexpr StructureRow kStructures[10] = {
    {0, nullptr, false, 0, 0, 0.0f, 0, 0},
    {1, "HQL1Bonus", false, 250, 10, 1.0f, 0, 0},
    {2, "HQL2Bonus", false, 500, 30, 2.0f, 0, 0},
    {3, "HQL3Bonus", false, 1000, 90, 3.0f, 0, 0},
    {1, "COL1Bonus", false, 250, 0, 0.5f, 1, 0},
    {2, "COL2Bonus", false, 500, 0, 1.0f, 3, 0},
    {3, "COL3Bonus", false, 1000, 0, 2.0f, 7, 0},
    {1, "OCL1Bonus", true, 250, 0, 0.5f, 0, 1},
    {2, "OCL2Bonus", true, 500, 0, 1.0f, 0, 3},
    {3, "OCL3Bonus", false, 1000, 0, 2.0f, 0, 7},
};

}  // namespace

void classWorld::ReleaseStructureDefinitions()
{
    CampaignActionObjects& a = Actions();
    for (CHeadquarters* h : a.structures) {
        if (!h) continue;
        // A count above 0 means someone else still holds the definition; it outlives the list and
        // is merely logged.
        const LONG left = h->Release();
        if (left > 0)
            DebugMessage("LEAK (classWorld): Headquarters reference count; %d references remaining.",
                         static_cast<int>(left));
    }
    a.structures.clear();
}

void classWorld::BuildStructureDefinitions()
{
    // The old entries must go first, or the new ones would be appended behind them and positions
    // would no longer match types.
    ReleaseStructureDefinitions();
    CampaignActionObjects& a = Actions();
    for (int32_t type = 0; type < 10; ++type) {
        const StructureRow& row = kStructures[type];
        auto* h = new CHeadquarters;
        // This is the list's own reference, given back in ReleaseStructureDefinitions.
        h->AddRef();
        h->SetId(type);
        h->SetSecondId(type);
        h->SetLevel(row.level);
        if (type == 0) {
            h->SetName("Nothing Built");
        } else {
            // Without a scenario the name stays empty, but the definition is still built, so costs
            // and levels work.
            h->SetName(m_scenario ? m_scenario->GetStructureName(type) : "");
            std::string text = GetActionText("BuildHeadquartersWnd", row.descriptionKey);
            if (row.tags) text = ApplyActionTextTags(text);
            h->SetDescription(text.c_str());
            h->SetFourthValue(250);
        }
        h->SetCost(row.cost);
        h->SetAmount(row.amount);
        h->SetBaseAwareness(row.awareness);
        h->SetPoliticalCapital(row.capital);
        h->SetPRClout(row.clout);
        a.structures.push_back(h);
    }
}

CHeadquarters* classWorld::GetStructureDef(int32_t type, bool addRef) const
{
    const CampaignActionObjects& a = Actions();
    if (type < 0 || static_cast<size_t>(type) >= a.structures.size()) return nullptr;
    CHeadquarters* h = a.structures[type];
    // Without addRef the pointer is borrowed from the list, and a rebuild of the definitions may
    // end its life. With addRef the caller has to release it.
    if (h && addRef) h->AddRef();
    return h;
}

int32_t classWorld::GetStructureDefinitionLevel(int32_t type) const
{
    const CHeadquarters* h = GetStructureDef(type);
    return h ? h->GetLevel() : 0;
}

int32_t classWorld::GetNextLevelStructureCost(int32_t type) const
{
    const CHeadquarters* h = GetStructureDef(type);
    if (!h) return -1;
    const int32_t level = h->GetLevel();
    // Level 3 ends a group; without this stop, type 3 would be offered type 4 as its next level.
    // Type 0 has level 0 and gets the price of type 1, 250, while type 2 gets 1000.
    if (level >= 3 || level < 0) return -1;
    const CHeadquarters* next = GetStructureDef(type == 0 ? 1 : type + 1);
    return next ? next->GetCost() : -1;
}

float classWorld::GetStructureBaseAwareness(int32_t type) const
{
    const CHeadquarters* h = GetStructureDef(type);
    // An unknown type counts as 0.0, so it adds no awareness in the weekly pass.
    return h ? h->GetBaseAwareness() : 0.0f;
}

// ---- Map-object types -------------------------------------------------------------------------------

namespace {
// Null until a maker is registered; being atomic, it can be set from another thread than the one
// running the setup.
std::atomic<classWorld::ObjectTypeGraphicsMaker> g_objectTypeGraphics{nullptr};
} // namespace

void classWorld::SetObjectTypeGraphicsMaker(ObjectTypeGraphicsMaker maker) { g_objectTypeGraphics.store(maker); }

int32_t classWorld::SetupMapObjectTypes()
{
    CreateObjectList();
    BuildStructureDefinitions();
    CampaignActionObjects& a = Actions();
    const std::string icons = "gfx/Map_Data/icons/";
    for (int32_t type = 0; type < kMapObjectTypes; ++type) {
        MapObjectType& t = a.objectTypes[type];
        // Starting from a fresh entry keeps a repeated setup from carrying over an old model or
        // tint when the new scenario names none.
        t = MapObjectType();
        t.owner = GetMapObjectGraphicKind(type);
        if (type == 0 || type == 1) {
            t.figure = true;   // the side's candidate: its own appearance
        } else if (type == 2 || type == 3) {
            t.model = "Data/Configs/Agent_Operative.candidatecfgxml";
            t.figure = true;
        } else if (type >= 4 && type <= 39) {
            const int32_t row = FindActivistRowByIconType(type);
            // An icon type without an activist row is still marked as a figure, but its model and
            // tint slots keep their defaults.
            const char* file = row >= 0 ? GetActivistConfigFile(row) : nullptr;
            if (file) t.model = std::string("Data/Configs/") + file;
            if (row >= 0) GetActivistTintSlots(row, t.tintSlots[0], t.tintSlots[1]);
            t.figure = true;
        } else if (type == 40 || type == 41) {
            // The vehicle a travelling candidate rides in, in its side's colour.
            const char* model = m_scenario ? m_scenario->GetMovementModel() : nullptr;
            if (model && *model) t.model = icons + model;
        } else if (type >= 42 && type <= 47) {
            // 42 to 44 and 45 to 47 pick the same three models: both 43 and 46 give index 1.
            const char* model = m_scenario ? m_scenario->GetAdModel((type - 42) % 3) : nullptr;
            if (model && *model) t.model = icons + model;
        } else if (type >= 48 && type <= 65) {
            // Three lines (headquarters, offices, outreach), each three levels for side 0 then side 1.
            const int32_t line = (type - 48) / 6;
            const int32_t level = (type - 48) % 3;
            const char* model = m_scenario ? m_scenario->GetStructureModel(1 + line * 3 + level) : nullptr;
            if (model && *model) t.model = icons + model;
        } else if (type == 66 || type == 67) {
            t.model = icons + "InterviewIcon.x";
        }
    }
    // Set before the maker runs, because GetMapObjectType returns null until then and a maker that
    // looks types up would find none.
    a.objectTypesSet = true;
    // The pointer is loaded once, so the one tested is the one called even if the registration
    // changes meanwhile.
    if (const ObjectTypeGraphicsMaker maker = g_objectTypeGraphics.load()) maker(*this);
    return 1;
}

const classWorld::MapObjectType* classWorld::GetMapObjectType(int32_t type) const
{
    const CampaignActionObjects& a = Actions();
    // Callers get null before the setup has run as well as for a type out of range.
    if (!a.objectTypesSet || type < 0 || type >= kMapObjectTypes) return nullptr;
    return &a.objectTypes[type];
}
