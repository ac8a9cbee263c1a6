// The news window (popup kind 35): the campaign's news archive and its reader. It owns every news
// item of the campaign, keeps them in the saved game, lists one week's items (or all of them) with
// rows tinted by their owner's party, and shows the chosen item's headline, story and a picture or a
// view of its state or structure. It also holds the player's "ShowNews" option.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"
#include "game/screens/CNewsArchive.h"

class CBXPopupManager;
class CBackgroundNode;
class CCandidateStageScene;
class CCustomListBox;
class CNewsItem;
class CNewsItemEntry;
class CSceneViewWindow;
class CStateRenderNode;
class ISceneNode;
class PrefsFile;

class CNewsWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kBackground, kTitle, kAdCopy, kAdCopyShadow, kItemTitle, kView, kSpeechView, kPictureContainer, kPicture,
        kWeekTitle, kWeekDown, kWeekUp, kList, kShowNewsBack, kShowNewsCheck, kShowNewsTitle, kInfoBackground,
        kListContainer, kListTitle, kHeadline, kStory, kDoneButton, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 35;
    static constexpr float kNearRange = 72.0f;

    explicit CNewsWnd(MWin* parent);
    ~CNewsWnd() override;

    using classEditFieldWin::Hide;
    // Closes the window (it hides itself).
    void Hide();
    void LoadLayout() override;
    void Initialize() override;
    // Starts the spinner at the last finished week and reads the option.
    void Show() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Takes the item (null: nothing).
    void AddNewsItem(CNewsItem* item);
    void ClearNews();
    CNewsArchive& GetArchive() { return m_archive; }

    // Lists the items of a week (-1: every week) and selects the first.
    void Fill(int32_t week);
    // The detail view for an item (null: the scenario's logo).
    void ShowItem(const CNewsItem* item);
    // The spinner's buttons: a week back (not below 1) and on (not past the last finished week).
    void PreviousWeek();
    void NextWeek();
    void SetShowNews(int32_t on);
    int32_t GetShowNews() const { return m_showNews; }
    int32_t GetDisplayedWeek() const { return m_week; }

    const CNewsItem* GetShownItem() const { return m_shown; }
    const std::string& GetPictureName() const { return m_picture; }
    const std::string& GetGraphicName() const { return m_graphicName; }
    float GetCameraRange() const { return m_range; }
    // The speech stage's backdrop picture for a campaign speech (empty otherwise).
    const std::string& GetStageBackdrop() const { return m_backdrop; }
    CCustomListBox* GetList() const { return m_list; }
    CStateRenderNode* GetStateNode() const { return m_stateNode; }

    // The colour of a player's rows (ARGB): the party's, grey for none.
    static uint32_t RowColour(int32_t player);
    // The activist figure's configuration file and its party-coloured material slots (-1 ends);
    // null for a kind without a figure.
    static const char* ActivistFigure(int32_t kind, const int32_t** slots);

protected:
    virtual void SetActionMode(int32_t mode);
    // The player's settings file (null: the option is only held here).
    virtual PrefsFile* Preferences();

private:
    // The shared speech stage in the speech view: the item's issue behind an empty podium in its
    // player's colours; given back when another item is shown or the window closes.
    void ShowSpeechStage(const CNewsItem* item);
    void ReleaseStage();
    void SelectRow(CNewsItemEntry* row);
    void ForgetRows();
    void SetUpView();
    void SetGraphic(ISceneNode* node, const std::string& name, float range);
    // Moves the camera out from the item's range until the state and the model fit the picture
    // from every side of the view's turn; again each frame until the model has loaded.
    void FrameView();
    void ShowPicture(const std::string& picture);
    int32_t LastFinishedWeek() const;

    CNewsArchive m_archive;
    int32_t m_week = 1;
    int32_t m_showNews = 1;
    CCustomListBox* m_list = nullptr;
    CSceneViewWindow* m_view = nullptr;
    CStateRenderNode* m_stateNode = nullptr;      // one reference
    CCandidateStageScene* m_stage = nullptr;      // one reference while a speech is shown
    CBackgroundNode* m_backgroundNode = nullptr;  // one reference
    ISceneNode* m_graphic = nullptr;              // one reference
    std::string m_graphicName;
    std::string m_picture;
    std::string m_backdrop;
    float m_range = kNearRange;
    bool m_framePending = false;
    const CNewsItem* m_shown = nullptr;
};

// The news window when it exists, else null.
CNewsWnd* FindNewsWnd();
// Registers the window for popup kind 35 with the manager (null: nothing).
void RegisterNews(CBXPopupManager* popups, CNewsWnd* window);
