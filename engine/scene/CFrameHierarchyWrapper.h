// The graphics wrapper of a model file's frame hierarchy: root frame, animation controller,
// the render frames the batch renderers and skinned-model nodes draw, and their statistics.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/CGraphicWrapper.h"

class IGFXAnimationController;
class IGFXTransformFrame;
class ISkinnedModelWorkingPalette;
struct D3DXMATRIX;

// Cached by the resource manager like the other wrappers. The draw manager stores the loaded
// root frame and controller, then runs the three post-load steps in order.
class CFrameHierarchyWrapper : public CGraphicWrapper {
public:
    CFrameHierarchyWrapper();
    // A copy holding new references to everything the source holds; with cloneHierarchy the
    // copy owns a deep clone of the source's tree instead (its render frames still name the
    // source's frames until RefreshRenderFrames runs on the copy).
    CFrameHierarchyWrapper(CFrameHierarchyWrapper& source, bool cloneHierarchy);
    ~CFrameHierarchyWrapper() override;

    virtual void Reset();
    void Unload() override;
    HRESULT Restore() override;
    HRESULT Invalidate() override { return S_OK; }   // managed meshes survive a device loss
    HRESULT ReleaseObject() override;
    HRESULT Reload() override;
    virtual void DestroyHierarchy();

    // Keeps a reference and marks the model animated; the getter hands out a new reference.
    virtual void SetWorkingPalette(ISkinnedModelWorkingPalette* palette);
    virtual ISkinnedModelWorkingPalette* GetWorkingPalette();
    // Keeps a reference to the root (null unloads); a root marks the wrapper loaded.
    virtual void SetRootFrame(IGFXTransformFrame* root);
    virtual IGFXTransformFrame* GetRootFrame();                     // one reference, or null
    virtual void SetAnimationController(IGFXAnimationController* controller);
    virtual IGFXAnimationController* GetAnimationController();     // one reference, or null
    // The post-load steps: bone linking over the tree, material maps, render frames.
    virtual HRESULT SetupBoneMatrices(IGFXTransformFrame* frame);
    virtual void LoadMaterialMapsOfHierarchy();
    virtual void RefreshRenderFrames();

    IGFXTransformFrame* FindFrame(const char* name);               // one reference, or null
    void UpdateFrameMatrices(const D3DXMATRIX* parent);
    // Frames with a mesh in walk order; entries emptied by a refresh stay (as null).
    const std::vector<IGFXTransformFrame*>& GetRenderFrames() const { return m_renderFrames; }
    // The first render frame whose container has more than index bone combinations; one reference.
    IGFXTransformFrame* FindRenderFrameByBoneCombination(uint32_t index);
    void LoadMaterialMaps(IGFXTransformFrame* frame, const char* folder);
    void FindRenderFrames(IGFXTransformFrame* frame);

    // folder\name_N.ext and folder\name_S.ext of a texture path; empty for a null path.
    static std::string MakeNormalMapName(const char* folder, const char* texturePath);
    static std::string MakeSpecularMapName(const char* folder, const char* texturePath);
    // Groups frames whose containers share material objects next to each other.
    static void SortRenderFramesByMaterial(std::vector<IGFXTransformFrame*>& frames);

    bool UsesMaterialMaps() const { return m_usesMaterialMaps; }
    bool HasTextures() const { return m_hasTextures; }
    bool HasSpecularMaps() const { return m_hasSpecularMaps; }
    bool HasNormalMaps() const { return m_hasNormalMaps; }
    bool HasSkin() const { return m_hasSkin; }
    uint32_t GetMaxBoneCombinations() const { return m_maxBoneCombinations; }
    uint32_t GetTotalVertices() const { return m_totalVertices; }
    uint32_t GetTotalIndices() const { return m_totalIndices; }
    uint32_t GetTotalFaces() const { return m_totalFaces; }
    uint32_t GetLargestVertexSize() const { return m_largestVertexSize; }

private:
    void ClearStatistics();
    void EmptyRenderFrames();

    IGFXTransformFrame* m_root = nullptr;                 // one reference
    IGFXAnimationController* m_controller = nullptr;      // one reference
    ISkinnedModelWorkingPalette* m_palette = nullptr;     // one reference
    bool m_usesMaterialMaps = false;
    bool m_hasTextures = false;
    bool m_hasSpecularMaps = false;
    bool m_hasNormalMaps = false;
    bool m_hasSkin = false;
    uint32_t m_maxBoneCombinations = 0;
    uint32_t m_totalVertices = 0;
    uint32_t m_totalIndices = 0;
    uint32_t m_totalFaces = 0;
    uint32_t m_largestVertexSize = 0;
    std::vector<IGFXTransformFrame*> m_renderFrames;      // one reference each (null when emptied)
};

// A new, empty wrapper with one reference for the caller, or null when none can be made.
CFrameHierarchyWrapper* CreateFrameHierarchyWrapper();
