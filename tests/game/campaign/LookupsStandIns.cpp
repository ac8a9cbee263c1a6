// Recording stand-ins for the scene's game objects and object list, the map display's figures,
// the resource manager's textures and the shell's icon-only switch.
#include "tests/game/campaign/LookupsStandIns.h"

#include <deque>

#include "engine/render/CResourceManager.h"
#include "tests/game/content/ContentStandIns.h"
#include "engine/scene/CBXGameObject.h"
#include "engine/scene/CGameObjectManager.h"
#include "game/campaign/classWorld.h"
#include "game/map/CMapDisplay.h"
#include "game/shell/CBXShell.h"

namespace lookupstest {

namespace {
Recorder g_record;
}  // namespace

Recorder& Record() { return g_record; }

RecordingGraphic::~RecordingGraphic()
{
    for (auto& [slot, texture] : textures)
        if (texture) texture->Release();
}

bool RecordingGraphic::QueryInterface(REFIID id, void** out)
{
    if (id == IID_IGameObjectGraphic && answersMaterial) {
        *out = static_cast<IGameObjectGraphic*>(this);
    } else if (id == IID_ICandidateGraphic && answersFigure) {
        *out = static_cast<ICandidateGraphic*>(this);
    } else if (id == IID_ICoreUnknown) {
        *out = static_cast<ISceneNode*>(this);
    } else {
        return false;
    }
    AddRef();
    return true;
}

LONG RecordingGraphic::Release()
{
    const LONG left = --refs;
    if (left == 0) delete this;
    return left;
}

void RecordingGraphic::SetTexture(int32_t index, CTextureWrapper* texture)
{
    ++textureCalls;
    if (texture) texture->AddRef();
    CTextureWrapper*& held = textures[index];
    if (held) held->Release();
    held = texture;
}

}  // namespace lookupstest

using lookupstest::Record;

// ---- the scene's game objects ------------------------------------------------------------------

namespace {

// The scene's object, counted while alive.
class StandInObject : public CBXGameObject {
public:
    StandInObject(int32_t kind, ISceneNode* node) : CBXGameObject(kind, node) { ++Record().objectsAlive; }

protected:
    ~StandInObject() override { --Record().objectsAlive; }
};

// The list's tables, kept beside the declared class (which has no fields of its own).
struct ListTables {
    std::vector<ISceneNode*> templates;
    std::vector<StandInObject*> objects;
    std::deque<uint32_t> freeSlots;
};
std::map<const CGameObjectManager*, ListTables> g_tables;

ListTables& TablesOf(const CGameObjectManager* list) { return g_tables[list]; }

}  // namespace

namespace {

// The scene's object list as the world sees it: templates by kind and objects by slot.
class StandInObjectList : public CGameObjectManager {
public:
    ~StandInObjectList() override;
    void Init(int32_t templateCount, int32_t objectCapacity) override;
    void SetTemplate(int32_t index, ISceneNode* node) override;
    void ReleaseTemplate(int32_t index) override;
    int32_t CreateObject(const char* name, int32_t templateIndex, bool makeCopy) override;
    CBXGameObject* GetObject(int32_t id) override;
    void RemoveObject(int32_t id) override;
    void Clear() override;
};

// Every world of these tests makes its object list here.
const bool g_factoryInstalled = (SetGameObjectManagerFactory([]() -> CGameObjectManager* { return new StandInObjectList(); }), true);

}  // namespace

StandInObjectList::~StandInObjectList()
{
    Clear();
    g_tables.erase(this);
    --Record().managersAlive;
}

void StandInObjectList::Init(int32_t templateCount, int32_t objectCapacity)
{
    ListTables& t = TablesOf(this);
    t.templates.assign(templateCount, nullptr);
    t.objects.reserve(objectCapacity);
    ++Record().managersAlive;
}

void StandInObjectList::SetTemplate(int32_t index, ISceneNode* node)
{
    ListTables& t = TablesOf(this);
    if (index < 0 || index >= static_cast<int32_t>(t.templates.size())) return;
    if (t.templates[index]) t.templates[index]->Release();
    t.templates[index] = node;
    if (node) node->AddRef();
}

void StandInObjectList::ReleaseTemplate(int32_t index) { SetTemplate(index, nullptr); }

int32_t StandInObjectList::CreateObject(const char* name, int32_t templateIndex, bool makeCopy)
{
    if (Record().failCreate) return -1;
    ListTables& t = TablesOf(this);
    Record().createdObjects.push_back({name, templateIndex, makeCopy});
    ISceneNode* node = (templateIndex >= 0 && templateIndex < static_cast<int32_t>(t.templates.size()))
                           ? t.templates[templateIndex] : nullptr;
    auto* object = new StandInObject(templateIndex, node);
    object->AddRef();
    uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.front();
        t.freeSlots.pop_front();
        t.objects[slot] = object;
    } else {
        slot = static_cast<uint32_t>(t.objects.size());
        t.objects.push_back(object);
    }
    return static_cast<int32_t>(slot | 0x05000000u);
}

CBXGameObject* StandInObjectList::GetObject(int32_t id)
{
    ListTables& t = TablesOf(this);
    const uint32_t slot = static_cast<uint32_t>(id) & 0x00FFFFFFu;
    if (Record().loseObjects || slot >= t.objects.size() || !t.objects[slot]) return nullptr;
    t.objects[slot]->AddRef();
    return t.objects[slot];
}

void StandInObjectList::RemoveObject(int32_t id)
{
    ListTables& t = TablesOf(this);
    const uint32_t slot = static_cast<uint32_t>(id) & 0x00FFFFFFu;
    if (slot >= t.objects.size() || !t.objects[slot]) return;
    t.objects[slot]->Release();
    t.objects[slot] = nullptr;
    t.freeSlots.push_back(slot);
}

void StandInObjectList::Clear()
{
    ListTables& t = TablesOf(this);
    for (StandInObject* o : t.objects)
        if (o) o->Release();
    for (ISceneNode* n : t.templates)
        if (n) n->Release();
    t = ListTables();
}

namespace lookupstest {

ISceneNode* TemplateOf(int32_t kind)
{
    for (auto& [list, tables] : g_tables)
        if (kind >= 0 && kind < static_cast<int32_t>(tables.templates.size())) return tables.templates[kind];
    return nullptr;
}

ISceneNode* MapDisplayGraphic(int32_t kind, CCandidateConfig* config, int32_t slotA, int32_t slotB);

// A fresh record comes with a map display, whose figure maker the world is given.
void ResetRecorder()
{
    for (RecordingGraphic* g : g_record.madeGraphics) g->Release();
    g_record = Recorder();
    classWorld::SetObjectGraphicMaker(&MapDisplayGraphic);
}

}  // namespace lookupstest

// ---- the map display, the resource manager and the shell ---------------------------------------

namespace {
CResourceManager g_resources;
}  // namespace

void MapDisplaySelectState(int32_t, bool) {}

// The map display's figure maker, as CMapDisplay installs it.
ISceneNode* lookupstest::MapDisplayGraphic(int32_t kind, CCandidateConfig* config, int32_t slotA, int32_t slotB)
{
    Record().mapDisplayCalls.push_back({kind, config, slotA, slotB});
    auto* node = new lookupstest::RecordingGraphic(false, true);
    node->AddRef();                       // the caller's
    node->AddRef();                       // the recorder's, so tests can read it afterwards
    Record().madeGraphics.push_back(node);
    return node;
}

// The resource manager is the content stand-ins' one, answered while the record says it exists.
namespace {
struct ResourceHook {
    ResourceHook()
    {
        contenttest::SetResourceManager([] { return Record().resourceManagerExists ? &g_resources : nullptr; });
        contenttest::SetTextureFunction([](const char* name, bool create, bool defer, bool warnIfMissing,
                                           int32_t mipLevels) -> CTextureWrapper* {
            Record().textureLookups.push_back(name ? name : "");
            Record().textureArgs.push_back({create, defer, warnIfMissing, mipLevels});
            auto* texture = new lookupstest::NamedTexture(name ? name : "");
            texture->AddRef();
            return texture;
        });
    }
} g_resourceHook;
}  // namespace

int32_t CBXShell::GetMapIconOnlyMode() { return Record().iconOnlyMode; }
