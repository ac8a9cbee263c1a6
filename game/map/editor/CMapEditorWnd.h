// The map editor's side panel: edit mode, tools, view and snap buttons, the action buttons, the
// selected state's data with one demographic category at a time, the colour picker; and its
// file picker for maps, trace images and terrain pictures.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"
#include "game/content/CStateInfo.h"

class CColorSelectWnd;
class CMapFilePickerWnd;
class MemManager;

class CMapEditorWnd : public classEditFieldWin {
public:
    // Control indices of the panel's layout.
    enum Control : int32_t {
        kTitle = 1, kMapMode = 2, kStateMode = 5, kName = 9, kShortName = 11, kExtension = 12, kPieceGroup = 13,
        kDetails = 14, kDetailsBody = 15, kElecVotes = 18, kVotingPop = 20, kWealth = 22, kCategoryTitle = 23,
        kFirstLabel = 24, kFirstValue = 25, kLastValue = 35, kGenderButton = 36, kViewsButton = 41, kToolTitle = 42,
        kAction = 43, kFileAction = 44, kTraceTool = 46, kTerrainTool = 47, kAnchorTool = 48, kPerspective = 50,
        kOrthographic = 51, kSnapPoints = 53, kSnapGrid = 54, kSnapEdges = 55,
        // The layout's captions beside the entries.
        kNameLabel = 8, kShortLabel = 10, kExtensionLabel = 16, kVotesLabel = 17, kPopLabel = 19, kWealthLabel = 21
    };
    static constexpr uint32_t kSwatches[17] = {0xFFFFFFFFu, 0xFFC0C0C0u, 0xFF808080u, 0xFF404040u, 0xFF000000u, 0xFFFF0000u,
                                               0xFF800000u, 0xFF00FF00u, 0xFF008000u, 0xFF0000FFu, 0xFF000080u, 0xFFFFFF00u,
                                               0xFF808000u, 0xFF00FFFFu, 0xFF008080u, 0xFFFF00FFu, 0xFF800080u};

    explicit CMapEditorWnd(MWin* parent);
    ~CMapEditorWnd() override;

    void Initialize() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    void OnControl(int32_t index);
    void SetMode(int32_t button);
    void SetTool(int32_t button);
    void SetCategory(int32_t button);
    void CreateMesh();
    void AddState();
    void SetTracing(int32_t tracing);
    void SetCreateMeshDisabled(int32_t disabled);
    void ShowStateInfo(const CStateInfo* info);
    int32_t IsColourPickerHidden() const;
    void ToggleColourPicker(int32_t hide);
    // An entry committed with Enter: a whole number in range goes into the state, any other
    // text gets the old value back.
    void CommitEntry(int32_t index);
    // The file picker in mode 1 (trace map) or 2 (terrain); 0 loads a map.
    void OpenFilePicker(int32_t mode);

    // What the panel shows (for checks).
    int32_t GetMode() const { return m_mode; }
    int32_t GetCategory() const { return m_category; }
    int32_t IsTracing() const { return m_tracing; }
    int32_t IsCreateMeshDisabled() const { return m_createMeshDisabled; }
    int32_t IsAddStateDisabled() const { return m_addStateDisabled; }
    int32_t GetDetails() const { return m_details; }
    int32_t GetExtensionFlag() const { return m_extension; }
    const CStateInfo& GetShownInfo() const { return m_info; }
    CColorSelectWnd* GetColourPicker() const { return m_picker; }
    CMapFilePickerWnd* GetFilePicker() const { return m_filePicker; }
    // The panel's text of a key of the string table "MapEditorWnd" (the key without tables).
    static std::string Text(const char* key);

private:
    void RebuildMode();
    void RefreshData();
    static void OnColourAccepted(CColorSelectWnd* picker, void* context);
    static void OnColourCancelled(CColorSelectWnd* picker, void* context);

    int32_t m_mode = kMapMode;
    int32_t m_addStateDisabled = 0;
    int32_t m_createMeshDisabled = 0;
    int32_t m_tracing = 0;
    CStateInfo m_info;
    int32_t m_category = 0;
    int32_t m_details = 0;
    int32_t m_extension = 0;
    CColorSelectWnd* m_picker = nullptr;        // a child window
    CMapFilePickerWnd* m_filePicker = nullptr;  // a sibling window of the screen's
    int32_t m_savedOverlay = 1;
    std::string m_mapName, m_mapShortName;
};

// The panel's file picker: mode 0 lists the maps of the map list, 1 the trace images, 2 the
// terrain pictures; confirming loads the map or sets the editor graphic's picture.
class CMapFilePickerWnd : public classEditFieldWin {
public:
    enum Control : int32_t { kTitle = 0, kCaption = 1, kCaption2 = 2, kField = 4, kField2 = 5, kConfirm = 6, kCancel = 7, kList = 8 };

    explicit CMapFilePickerWnd(MWin* parent);
    void Initialize() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    void Open(int32_t mode);
    int32_t GetMode() const { return m_mode; }
    // The choices of the mode: map folders, or file names of the editor's lists.
    const std::vector<std::string>& GetChoices() const { return m_choices; }
    void SetChoice(int32_t index) { m_choice = index; }
    int32_t GetChoice() const { return m_choice; }
    // Applies the choice (a map loaded, a trace image or terrain set); 0 when nothing was.
    int32_t Confirm();

private:
    int32_t m_mode = 0;
    std::vector<std::string> m_choices;
    int32_t m_choice = 0;
};

// The layout's creator of the panel and the panel when it exists.
CMapEditorWnd* FindMapEditorWnd();
// The map editor's screen: the panel ("screens\MapEditorWnd.kvpack", holding the "MapEditor"
// view object) and its picker ("screens\MapFilePickerWnd.kvpack"); the program's MAPEDITOR
// start shows it instead of the title menu.
CMapEditorWnd* CreateMapEditorScreen(MWin* root);
