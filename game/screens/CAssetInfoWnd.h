// The assets window: what one side has placed on the map (structures, ads, operatives, running
// mates and hired activists) as a filtered list, the selected asset's description with a small
// 3-D picture of it, and for the side at the controls its weekly totals and a button that asks
// the game to stop an ad or pull down a structure. Popup kind 36; its payload names the side.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class CAssetInfoEntry;
class CBackgroundNode;
class CCustomListBox;
class CSceneViewWindow;
class CStateRenderNode;
class ISceneNode;
struct MAP_ICON_DATA;

class CAssetInfoWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kBackground, kTab1, kTitle, kBullet1, kTab2, kTitle2, kBullet2, kListTitle, kList, kFilterStructures,
        kFilterAds, kFilterOperatives, kAdTag, kAdCopy, kAdCopyShadow, kDetailsTitle, kSelectionTitle,
        kSelectionDetails, kActionButton, kDoneButton, kView, kTotalsArea, kTotalsTitle, kExpenseTitle, kExpenseValue,
        kIncomeTitle, kIncomeValue, kCapitalTitle, kCapitalValue, kCloutTitle, kCloutValue, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 36;

    explicit CAssetInfoWnd(MWin* parent);
    ~CAssetInfoWnd() override;

    using classEditFieldWin::Hide;
    // Closes the window (the world's action modes call it when they leave the assets mode).
    void Hide();

    void LoadLayout() override;
    int32_t IsReady() override;
    void Initialize() override;
    // Every filter on again, then the stored side's list.
    void Show() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // The side shown (0 or 1): heading, weekly totals for the side at the controls, the list.
    void SetPlayer(int32_t player);
    // Shows the row's asset in the details and the picture (null: nothing).
    void SelectAsset(CAssetInfoEntry* row);
    // The picture of the row's asset, or the shown side's candidate without a row.
    void ShowAssetGraphic(CAssetInfoEntry* row);
    // Asks the game to stop the selected ad or pull down the selected structure.
    void StopOrDestroy();
    void SetFilter(int32_t control, bool on);

    int32_t GetPlayer() const { return m_player; }
    bool GetFilter(int32_t control) const;
    CAssetInfoEntry* GetSelectedRow() const { return m_selected; }
    CCustomListBox* GetList() const { return m_list; }
    CSceneViewWindow* GetView() const { return m_view; }
    // The name of the graphic the picture shows now (empty for none) and the camera's range.
    const std::string& GetGraphicName() const { return m_graphicName; }
    float GetCameraRange() const { return m_cameraRange; }

    // The details text key of a structure icon type and the number its text takes (0: none).
    static const char* StructureDescriptionKey(int32_t iconType, int32_t* number);
    // Whether a row is listed for an icon of this type under the filters.
    static bool Admits(const MAP_ICON_DATA& icon, bool structures, bool ads, bool operatives);

private:
    void Refill();
    bool CampaignRunning() const;
    void SetUpView();
    void ReplaceGraphic(ISceneNode* node, const std::string& name, float range);
    // Backs the camera away from its range until the state and the asset on it show whole;
    // done once both are loaded.
    void FrameView();

    int32_t m_player = 0;
    bool m_structures = true, m_ads = true, m_operatives = true;
    CCustomListBox* m_list = nullptr;
    CAssetInfoEntry* m_selected = nullptr;
    CSceneViewWindow* m_view = nullptr;
    CStateRenderNode* m_stateNode = nullptr;    // one reference
    CBackgroundNode* m_backgroundNode = nullptr;  // one reference
    ISceneNode* m_graphic = nullptr;            // one reference
    std::string m_graphicName;
    float m_cameraRange = 72.0f;
    bool m_framePending = false;
};

// The assets window when it exists, else null.
CAssetInfoWnd* FindAssetInfoWnd();
