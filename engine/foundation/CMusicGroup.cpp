// Music groups and their source.
#include "engine/foundation/CMusicGroup.h"

#include "engine/foundation/CMusicLayer.h"

namespace {
// Keeps music layers in named groups and hands both out as counted references. A container takes a
// reference when something is added and gives it up in its destructor, while a successful GetLayer
// or FindGroup adds one that the caller must release. The installed manager is a plain pointer
// without a count.
CMusicGroupManager* g_musicGroups = nullptr;
}

CMusicGroupManager* GetMusicGroupManager()
{
    return g_musicGroups;
}

void SetMusicGroupManager(CMusicGroupManager* manager)
{
    g_musicGroups = manager;
}

CMusicGroup::CMusicGroup(const BXCHAR* name) : m_name(name ? name : BXTEXT(""))
{
}

CMusicGroup::~CMusicGroup()
{
    for (CMusicLayer* l : m_first)
        l->Release();
    for (CMusicLayer* l : m_second)
        l->Release();
}

void CMusicGroup::AddLayer(bool firstList, CMusicLayer* layer)
{
    if (!layer)
        return;
    layer->AddRef();
    (firstList ? m_first : m_second).push_back(layer);
}

int CMusicGroup::GetLayerCount(bool firstList) const
{
    return static_cast<int>((firstList ? m_first : m_second).size());
}

CMusicLayer* CMusicGroup::GetLayer(bool firstList, int index) const
{
    const std::vector<CMusicLayer*>& list = firstList ? m_first : m_second;
    if (index < 0 || index >= static_cast<int>(list.size()) || !list[static_cast<size_t>(index)])
        return nullptr;
    list[static_cast<size_t>(index)]->AddRef();
    return list[static_cast<size_t>(index)];
}

CMusicGroupManager::CMusicGroupManager() = default;

CMusicGroupManager::~CMusicGroupManager()
{
    for (auto& entry : m_groups)
        entry.second->Release();
    // Clears the pointer only if it names this manager, so destroying another one leaves the
    // installed source in place.
    if (g_musicGroups == this)
        g_musicGroups = nullptr;
}

void CMusicGroupManager::AddGroup(CMusicGroup* group)
{
    if (!group)
        return;
    // Referenced before the old entry is released, so adding the same group again cannot destroy
    // it.
    group->AddRef();
    auto it = m_groups.find(group->GetName());
    if (it != m_groups.end()) {
        it->second->Release();
        it->second = group;
    } else {
        m_groups[group->GetName()] = group;
    }
}

CMusicGroup* CMusicGroupManager::FindGroup(const BXCHAR* name) const
{
    if (!name)
        return nullptr;
    auto it = m_groups.find(name);
    if (it == m_groups.end())
        return nullptr;
    it->second->AddRef();
    return it->second;
}
