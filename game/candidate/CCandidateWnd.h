// The candidate editor: one candidate's look changed in three dimensions. The setup scene's
// pedestal figure in a view, four tabbed pages of parts and colours, an adjustment panel for the
// selected body part (six sliders, three dials, flip and reset), rotation and profile buttons, a
// snapshot frame that renders avatar pictures, and Load, Save, Back, Done and Reset.
//
// The shell makes one; the pages, the colour picker, the saved configurations window and the
// snapshot popup reach it through FindCandidateWnd(). Tests may derive from it to record calls
// (every operation they reach is virtual). Its key maps are bound through
// RefreshCandidateWindowKeys (game/scene/CandidateWindowKeys.h), whose entries it fills.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class CCandidateConfig;
class CCandidateElement;
class CCandidateSetupScene;
class CColorSelectWnd;
class classCandidateFromFile;

class CCandidateWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kTitle, kLoad, kSave, kBack, kDone, kReset, kSizeTitle, kUpDownTitle, kGirthTitle, kLeftRightTitle,
        kHeightTitle, kInOutTitle, kAdjustBack, kAdjustClose, kBodyTabTitle, kHeadTabTitle, kHairTabTitle,
        kFaceTabTitle, kTabNumber1, kTabNumber2, kTabNumber3, kTabNumber4, kBodyTab, kHeadTab, kHairTab, kFaceTab,
        kOptionsSheet, kModelView, kAdjustTitle, kSizeSlider, kGirthSlider, kHeightSlider, kLeftRightSlider,
        kUpDownSlider, kInOutSlider, kFlip, kSizeImage, kGirthImage, kHeightImage, kUpDownImage, kLeftRightImage,
        kInOutImage, kAdjustReset, kRotateRight, kRotateLeft, kProfileRight, kProfileLeft, kProfileFront, kYawDial,
        kPitchDial, kRollDial, kYawTitle, kPitchTitle, kRollTitle, kWatermark, kSnapshotFrame, kSnapshotClose,
        kSnapshotPhoto, kSnapshotLarger, kSnapshotSmaller, kSnapshotGuide, kSnapshotToolbarBack, kSnapshotGuideFrame,
        kSnapshotButton, kSnapshotTitle, kFacebookBack, kFacebookTitle, kFacebookTitleFont, kFacebookButton,
        kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr const char* kTable = "CandidateWnd";
    static constexpr const char* kLayout = "screens\\CandidateWnd.kvpack";
    // The packs the editor's pages and dialogs draw from, loaded with its own.
    static const char* const kPacks[9];
    static constexpr int32_t kPageCount = 4;
    static constexpr int32_t kNoPage = 4;
    static constexpr int32_t kNoPart = 17;
    static constexpr int32_t kNoMaterial = 13;
    static constexpr int32_t kFrameWidth = 332;    // the snapshot frame before it grows
    static constexpr int32_t kFrameHeight = 286;
    static constexpr int32_t kFrameStep = 10;

    explicit CCandidateWnd(MWin* parent);
    ~CCandidateWnd() override;

    void Initialize() override;
    void Show() override;
    void LoadLayout() override;
    int32_t IsReady() override;
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Makes the candidate the one edited and loads its look (an empty configuration name becomes
    // the candidate's internal name in the user's configurations folder); party and gender reach
    // the scene and the pages.
    virtual void LoadCandidateConfigForCandidate(classCandidateFromFile* candidate);
    // Loads a configuration (a name of the configuration index or a file path) into the editor:
    // a missing one falls back to the stock look of the candidate's gender, then to a random
    // look. With keepIdentity the working configuration takes only the look and keeps its
    // display name. Nonzero when a look was loaded or made.
    virtual int32_t LoadConfig(const char* nameOrPath, int32_t keepIdentity);
    // Saves the working configuration to the path, or under the candidate's own name for null,
    // then redraws the candidate's portrait and writes its package. Only the player's own named
    // candidates are saved. Nonzero when the configuration was written.
    virtual int32_t SaveConfig(const char* path);
    // SaveConfig without the package, for a caller that writes the candidate file next and packs
    // both then: packing here first would pack the old candidate file (or none, for a new one).
    int32_t SaveConfigUnpacked(const char* path);
    // Holds the configuration and gives it to the pages and the scene.
    virtual void SetWorkingConfig(CCandidateConfig* config);

    // ---- Operations the editor's pages call ------------------------------------------------
    // The adjustment panel for a body-part slot and its mirror (17: none).
    virtual void SelectPart(int32_t part, int32_t mirror);
    // Page 0 body, 1 head, 2 hair, 3 face.
    virtual void ShowPage(int32_t page);
    // Both slots take their elements (a second part of 17 is ignored); the figure follows.
    virtual void SetPartElements(int32_t part, CCandidateElement* element, int32_t secondPart,
                                 CCandidateElement* secondElement);
    virtual void SetGender(int32_t gender, int32_t refit);
    virtual void SetBeard(int32_t bearded);
    // The colour picker for a material slot, opened above the anchor control; the same slot
    // asked again while the picker shows closes it.
    virtual void OpenColorSelect(MWin* anchor, int32_t materialSlot);
    virtual void OpenAdjustPanel(int32_t part, int32_t mirror);
    // Element, flip, placement and rotation of one slot copied to another (slots 0-14, distinct).
    virtual void CopyPartSettings(int32_t fromPart, int32_t toPart);
    // ---- End of the pages' operations ------------------------------------------------------

    virtual void ShowPageForPart(int32_t part);
    void CloseAdjustPanel();
    void RefreshMaterialSwatch(int32_t rebuild);
    void ApplyColorSelection(int32_t rebuild);
    void UpdateAdjustControls(CCandidateElement* element);
    void ResetAdjustments();
    void Flip();

    void TakeSnapshot();
    void MoveSnapshotFrame(int32_t xSteps, int32_t ySteps);
    void GrowSnapshotFrame();
    void ShrinkSnapshotFrame();
    bool IsSnapshotFrameShown();
    // The callback of both key maps (actions 0-10).
    static int32_t OnKeyAction(MWin* window, int32_t action, intptr_t state);

    CCandidateConfig* GetWorkingConfig() const { return m_config; }   // no reference added
    classCandidateFromFile* GetCandidate() const { return m_candidate; }
    CCandidateSetupScene* GetScene() const { return m_scene; }
    int32_t GetPage() const { return m_page; }
    MWin* GetPageWindow(int32_t page) const { return page >= 0 && page < kPageCount ? m_pages[page] : nullptr; }
    int32_t GetSelectedPart() const { return m_part; }
    int32_t GetMirrorPart() const { return m_mirror; }
    int32_t GetMaterialSlot() const { return m_materialSlot; }
    int32_t GetParty() const { return m_party; }
    int32_t IsModified() const { return m_modified; }
    float GetRotationSpeed() const { return m_rotationSpeed; }
    int32_t GetSnapshotGrowth() const { return m_growth; }
    const std::string& GetConfigFile() const { return m_configFile; }
    CColorSelectWnd* GetColorSelect() const { return m_colorSelect; }

    // Where the configuration, portrait and temporary files go (tests; empty: the shell's).
    void SetFolders(const char* configsFolder, const char* userDataFolder);

protected:
    std::string ConfigsFolder() const;
    std::string UserDataFolder() const;

private:
    // A working configuration, a candidate of the player's own with an internal name.
    int32_t CanSaveConfig() const;
    void BindControls();
    void CreateChildren();
    // The slider's limits of the selected part's element for slider 29-34.
    static void Limits(const CCandidateElement* element, int32_t slider, float* low, float* high);
    void OnSliderMoved(int32_t slider);
    void OnDialMoved();
    void ApplyAll(int32_t slot);
    void SetModified() { m_modified = 1; }
    void RefreshKeys();
    void PlaceSnapshotFrame(int32_t x, int32_t y);

    int32_t m_page = kNoPage;
    CCandidateConfig* m_config = nullptr;          // one reference
    classCandidateFromFile* m_candidate = nullptr;  // one reference
    int32_t m_materialSlot = kNoMaterial;
    int32_t m_part = kNoPart;
    int32_t m_mirror = kNoPart;
    float m_rotationSpeed = 0.0f;
    int32_t m_party = -1;
    CCandidateSetupScene* m_scene = nullptr;       // one reference
    std::string m_configFile;
    int32_t m_modified = 0;
    int32_t m_growth = 0;
    MWin* m_pages[kPageCount] = {};
    CColorSelectWnd* m_colorSelect = nullptr;
    MWin* m_snapshotPopup = nullptr;
    std::string m_configsFolder, m_userDataFolder;
};

// The editor the shell made (null before it is made and after it went). The editor registers
// itself when made and forgets itself when deleted.
CCandidateWnd* FindCandidateWnd();
void SetCandidateWnd(CCandidateWnd* editor);

// The pages come with their own classes: whoever builds them fills these entries (the editor
// works without pages while they are empty). Each takes the page window the maker returned.
struct CandidateEditorPages {
    // Page 0-3 made inside the sheet, hidden, at (0, 0) with the sheet's size.
    MWin* (*create)(int32_t page, MWin* sheet) = nullptr;
    // Entering a page: the configuration's current elements highlighted in its grids, its
    // swatches refreshed.
    void (*enter)(MWin* page, CCandidateConfig* config) = nullptr;
    void (*refreshSwatches)(MWin* page, CCandidateConfig* config) = nullptr;
    void (*showGender)(MWin* page, int32_t gender) = nullptr;
    // The page's Adjust buttons shown (1) or hidden (0).
    void (*showAdjustButtons)(MWin* page, int32_t shown) = nullptr;
    // The grid that serves the slot highlighted.
    void (*highlightPart)(MWin* page, int32_t part) = nullptr;
    // The side mode of the pair the slot belongs to: 0 symmetric, 1 left, 2 right (empty: 0).
    int32_t (*sideMode)(MWin* page, int32_t part) = nullptr;
    void (*showBeard)(MWin* page, int32_t bearded) = nullptr;
    // Back and Done return to the candidate set-up screen (empty: the editor only hides).
    void (*returnToSetup)() = nullptr;
};
CandidateEditorPages& GetCandidateEditorPages();

// The two key maps as tables (ended by a row whose event mask is -1): "CandidateWndKeys" gives
// keys 1-4 the pages (actions 0-3); "CandidateWndSnapshotKeys" adds the arrows moving the
// snapshot frame (Up 4, Down 5, Left 6, Right 7), "+"/"=" and keypad "+" growing it (8), "-" and
// keypad "-" shrinking it (9), Enter taking the snapshot (10).
extern const IMKey CandidateWndKeyTable[];
extern const IMKey CandidateWndSnapshotKeyTable[];
