// The campaign world's game-object manager: template graphics by kind, the objects made from
// them by slot, first-in first-out reuse of freed slots, and the names of the objects.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/CGameObjectManager.h"

class CCandidateConfig;

class CBXGameObjectManager : public CGameObjectManager {
public:
    static constexpr uint32_t kIdHighByte = 0x05000000u;
    static constexpr uint32_t kSlotMask = 0x00FFFFFFu;

    // The makers of copies: a game-object graphic of the kind from a model, and a candidate figure
    // of the kind from an appearance; each a new node with one reference for the caller, or null.
    using CopyNodeMaker = ISceneNode* (*)(int32_t kind, const char* modelName);
    using CopyFigureMaker = ISceneNode* (*)(int32_t kind, CCandidateConfig* config, int32_t slotA, int32_t slotB);
    // The map display installs its makers while it exists; without them no copy is made.
    static void SetCopyMakers(CopyNodeMaker nodeMaker, CopyFigureMaker figureMaker);
    static CopyNodeMaker GetCopyNodeMaker();
    static CopyFigureMaker GetCopyFigureMaker();

    CBXGameObjectManager() = default;
    ~CBXGameObjectManager() override;

    void Init(int32_t templateCount, int32_t objectCapacity) override;
    void SetTemplate(int32_t index, ISceneNode* node) override;
    void ReleaseTemplate(int32_t index) override;
    // The kind's template with a reference added; with makeCopy, a new node the map display makes
    // from the template's model (a game-object graphic) or appearance (a candidate figure).
    ISceneNode* GetTemplateNode(int32_t index, bool makeCopy);
    int32_t CreateObject(const char* name, int32_t templateIndex, bool makeCopy) override;
    CBXGameObject* GetObject(int32_t id) override;
    void RemoveObject(int32_t id) override;
    void Clear() override;

    // The id of the object of the name, -1 when none.
    int32_t FindObjectId(const char* name) const;
    size_t GetFreeSlotCount() const { return m_free.size(); }

private:
    std::vector<ISceneNode*> m_templates;    // one reference each, or null
    std::vector<CBXGameObject*> m_objects;   // one reference each, or null for a free slot
    std::deque<uint32_t> m_free;
    std::map<std::string, int32_t> m_names;
};

// Installs the manager above as the one the campaign world makes (at game start and in tests).
void InstallGameObjectManager();
