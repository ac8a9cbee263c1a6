// The game-object manager: templates, objects by slot and their ids.
#include "game/scene/CBXGameObjectManager.h"

#include <atomic>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/scene/CBXGameObject.h"
#include "engine/scene/IGameObjectGraphic.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/ICandidateGraphic.h"

namespace {

// Keeps template nodes by index and the game objects made from them by slot, holding one reference
// to each. CreateObject gets its node from GetTemplateNode, either the shared template or a copy
// from the installed makers, wraps it in an object and returns the slot number combined with a
// fixed high byte. GetObject and RemoveObject mask that id back to the slot. Init has to size the
// template table first, since SetTemplate ignores an index outside it. An id is good until its
// object is removed; after that the slot number can be given out again.
std::atomic<CBXGameObjectManager::CopyNodeMaker> g_copyNodeMaker{nullptr};
std::atomic<CBXGameObjectManager::CopyFigureMaker> g_copyFigureMaker{nullptr};

} // namespace

void CBXGameObjectManager::SetCopyMakers(CopyNodeMaker nodeMaker, CopyFigureMaker figureMaker)
{
    g_copyNodeMaker.store(nodeMaker);
    g_copyFigureMaker.store(figureMaker);
}
CBXGameObjectManager::CopyNodeMaker CBXGameObjectManager::GetCopyNodeMaker() { return g_copyNodeMaker.load(); }
CBXGameObjectManager::CopyFigureMaker CBXGameObjectManager::GetCopyFigureMaker() { return g_copyFigureMaker.load(); }

CBXGameObjectManager::~CBXGameObjectManager() { Clear(); }

void CBXGameObjectManager::Init(int32_t templateCount, int32_t objectCapacity)
{
    // Drops the templates and objects of an earlier Init, so ids from before it no longer count.
    Clear();
    m_templates.assign(templateCount > 0 ? static_cast<size_t>(templateCount) : 0, nullptr);
    // Only spares reallocations; the list can grow past this capacity.
    if (objectCapacity > 0) m_objects.reserve(static_cast<size_t>(objectCapacity));
}

void CBXGameObjectManager::SetTemplate(int32_t index, ISceneNode* node)
{
    if (index < 0 || static_cast<size_t>(index) >= m_templates.size()) return;
    // The new node gains its reference before the old one loses its own, so setting the same node
    // again cannot destroy it in between.
    if (node) node->AddRef();
    if (m_templates[index]) m_templates[index]->Release();
    m_templates[index] = node;
}

void CBXGameObjectManager::ReleaseTemplate(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_templates.size() || !m_templates[index]) return;
    m_templates[index]->Release();
    m_templates[index] = nullptr;
}

ISceneNode* CBXGameObjectManager::GetTemplateNode(int32_t index, bool makeCopy)
{
    if (index < 0 || static_cast<size_t>(index) >= m_templates.size() || !m_templates[index]) return nullptr;
    ISceneNode* node = m_templates[index];
    node->AddRef();
    if (!makeCopy) return node;
    IGameObjectGraphic* graphic = nullptr;
    if (node->QueryInterface(IID_IGameObjectGraphic, reinterpret_cast<void**>(&graphic)) && graphic) {
        // Copied into a string because the graphic and the node are released before the maker
        // reads the name.
        const std::string model = graphic->GetModelName() ? graphic->GetModelName() : "";
        graphic->Release();
        node->Release();
        const CopyNodeMaker maker = GetCopyNodeMaker();
        // Without a maker the result is null, and CreateObject then builds its object around a
        // null node.
        node = maker ? maker(index, model.c_str()) : nullptr;
        if (!node) return nullptr;
    }
    // Asked of whichever node is held by now: the copy just made, or the template when it is no
    // game-object graphic.
    ICandidateGraphic* figure = nullptr;
    if (node->QueryInterface(IID_ICandidateGraphic, reinterpret_cast<void**>(&figure)) && figure) {
        const char* file = figure->GetSourceName();
        CCandidateConfig* config = file && *file ? GetCandidateConfigFromFile(file) : nullptr;
        figure->Release();
        if (config) {
            node->Release();
            const CopyFigureMaker maker = GetCopyFigureMaker();
            node = maker ? maker(index, config, -1, -1) : nullptr;
            config->Release();   // the maker copies the look it needs
        }
    }
    return node;
}

int32_t CBXGameObjectManager::CreateObject(const char* name, int32_t templateIndex, bool makeCopy)
{
    ISceneNode* node = GetTemplateNode(templateIndex, makeCopy);
    auto* object = new (std::nothrow) CBXGameObject(templateIndex, node);
    // Gives back the reference GetTemplateNode added; the object has to hold one of its own.
    if (node) node->Release();
    // No object: no id, and the slot stays free for the next one.
    if (!object) {
        EchoDebugMessage("WARNING: CGameObjectManager::CreateObject - out of memory");
        return -1;
    }
    object->AddRef();
    uint32_t slot;
    if (!m_free.empty()) {
        // The slot freed longest ago goes first: after removing slots 2 and then 0, the next
        // object gets 2.
        slot = m_free.front();
        m_free.pop_front();
        if (m_objects[slot]) m_objects[slot]->Release();
        m_objects[slot] = object;
    } else {
        slot = static_cast<uint32_t>(m_objects.size());
        m_objects.push_back(object);
    }
    // Slot 3 becomes 0x05000003, and kSlotMask turns it back into 3.
    const auto id = static_cast<int32_t>(slot | kIdHighByte);
    // A repeated name now leads to the newer object; the older one is still reached by its id. A
    // null name is filed as the empty string.
    m_names[name ? name : ""] = id;
    return id;
}

CBXGameObject* CBXGameObjectManager::GetObject(int32_t id)
{
    // The failure id -1 masks to 0x00FFFFFF, which is past the end of any list shorter than that.
    const uint32_t slot = static_cast<uint32_t>(id) & kSlotMask;
    if (slot >= m_objects.size() || !m_objects[slot]) return nullptr;
    m_objects[slot]->AddRef();
    return m_objects[slot];
}

void CBXGameObjectManager::RemoveObject(int32_t id)
{
    const uint32_t slot = static_cast<uint32_t>(id) & kSlotMask;
    if (slot >= m_objects.size()) return;
    // The map is keyed by name, so the id has to be searched for. Nothing is found when a later
    // object has taken over the name.
    for (auto it = m_names.begin(); it != m_names.end(); ++it)
        if (it->second == id) {
            m_names.erase(it);
            break;
        }
    // Stops a second removal from putting the same slot into m_free twice, which would hand it to
    // two objects.
    if (!m_objects[slot]) return;
    m_objects[slot]->Release();
    m_objects[slot] = nullptr;
    m_free.push_back(slot);
}

void CBXGameObjectManager::Clear()
{
    for (CBXGameObject*& object : m_objects)
        if (object) object->Release();
    // Swapping with an empty container also gives the storage back, which clear() need not do.
    std::vector<CBXGameObject*>().swap(m_objects);
    std::deque<uint32_t>().swap(m_free);
    m_names.clear();
    for (ISceneNode*& node : m_templates)
        if (node) node->Release();
    std::vector<ISceneNode*>().swap(m_templates);
}

int32_t CBXGameObjectManager::FindObjectId(const char* name) const
{
    auto it = m_names.find(name ? name : "");
    return it == m_names.end() ? -1 : it->second;
}

void InstallGameObjectManager()
{
    // Only registers the maker; a manager exists once the factory is called, and is null when
    // memory runs out.
    SetGameObjectManagerFactory([]() -> CGameObjectManager* { return new (std::nothrow) CBXGameObjectManager; });
}
