// The general window of every screen, dialog, popup and list row: built from a layout, it keeps
// its controls by index (named by the screen), turns their notifications into (code, control
// index) events for HandleEvent, binds a key map while shown, and can receive a message every
// frame.
//
// The windows of the game declared with their own Hide(), Close() and IsShown() map onto this
// class as follows when they become general windows: their Hide() is Hide(1) here (key map
// off, OnHide, then hidden with the parent told); their Close() (take the screen away) is
// Hide(1) followed by MWin::Close() only where the window is to be deleted, since MWin::Close
// defers the deletion to the next flush; their IsShown() is !IsHiddenInTree().
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/ui/CKeyMapManager.h"
#include "engine/ui/MWin.h"
#include "engine/ui/WindowLayoutLoader.h"

class CGraphicWrapper;
class CLoadTexturePack;
class CMessageData;
class MemManager;

class classEditFieldWin : public MWin {
public:
    // Hidden, full screen, first show pending, with its own window id.
    explicit classEditFieldWin(MWin* parent);
    ~classEditFieldWin() override;

    // Replaced operations of the base window.
    void Initialize() override;
    void BringToFront(int32_t on) override;
    void Show() override;
    int32_t Hide(int32_t notifyParent) override;

    // Hooks and services of screens.
    virtual void LoadLayout();
    virtual int32_t IsReady();
    virtual int32_t AreResourcesReady() { return 1; }
    virtual void OnResourcesPending() { m_waitingForResources = 1; }
    // The base releases the reference it was given.
    virtual void ReceiveMessageData(CMessageData* data);
    virtual int32_t CoversScreen();
    virtual void ActivateKeyMap();
    virtual void DeactivateKeyMap();
    virtual void RerunOnShow();
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnFirstShow() { m_firstShowPending = 0; }
    virtual void StartFrameUpdates();
    virtual void StopFrameUpdates();
    virtual void SetControlToolTip(int32_t index, const char* text);
    virtual int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second);

    // Layout.
    void SetLayoutName(const char* fileName);
    const std::string& GetLayoutName() const { return m_layoutName; }
    // Kept, or copied when the window owns its records; the record count.
    size_t SetLayoutRecords(UiObjectRecordListPtr records);
    const UiObjectRecordList* GetLayoutRecords() const { return m_records.get(); }
    void SetOwnsRecords(int32_t on) { m_ownsRecords = on; }
    void SetUsesLayout(int32_t on) { m_usesLayout = on; }
    int32_t HasRecords() const { return m_hasRecords; }
    // One control per record through the control factory; the number of records.
    size_t CreateControls();
    void ApplyRecordsByName(const UiObjectRecordList& records, MWin* window);
    void SetMemoryManager(MemManager* memory) { m_memory = memory; }

    // Controls by name and index.
    void SetControlName(const char* name, int32_t index);
    std::map<std::string, int32_t>::size_type GetControlNameCount() const { return m_controlNames.size(); }
    MWin* FindControlById(uint16_t id, int32_t* index);
    size_t GetControlCount() const { return m_controls.size(); }

    // Key maps.
    void SetKeyMap(const char* name, const IMKey* table, KeyMapCallback callback);
    void EnableKeyMap(int32_t on);
    const std::string& GetKeyMapName() const { return m_keyMapName; }
    int32_t IsPopup() const { return m_isPopup; }

    void ResetFirstShow(int32_t on);
    int32_t IsFirstShowPending() const { return m_firstShowPending; }
    int32_t IsInFrameUpdates() const { return m_frameUpdates; }
    // Message 0x8042 with the elapsed whole milliseconds to every listed window not hidden in
    // the tree; skipped while a broadcast runs.
    static void BroadcastFrameUpdate(float seconds);

    // Control access by index: an index past the controls or a missing control does nothing
    // and answers 0 (null for texts and controls).
    MWin* GetControl(int32_t index);
    int32_t SetControlText(int32_t index, const char* text);
    int32_t SetControlNumber(int32_t index, int32_t number, int32_t isSigned, const char* suffix);
    int32_t SetControlImage(int32_t index, const char* fileName, int32_t options);
    int32_t SetControlGraphic(int32_t index, CGraphicWrapper* graphic, int32_t options);
    int32_t SetControlColor(int32_t index, uint32_t argb);
    int32_t SetControlTextColor(int32_t index, uint32_t argb);
    int32_t SetControlTextColorRGBA(int32_t index, uint32_t r, uint32_t g, uint32_t b, uint32_t a);
    int32_t SetControlDisabled(int32_t index, int32_t disabled, int32_t dim);
    int32_t SetControlVisible(int32_t index, int32_t hide, int32_t ofParent);
    int32_t SetControlChecked(int32_t index, int32_t on);
    int32_t IsControlChecked(int32_t index);
    // Entry fields: the text (the buffer resized first to a maximum given above 0), the buffer,
    // the read-only bit.
    int32_t SetEntryText(int32_t index, const char* text, int32_t maxLength);
    const char* GetEntryText(int32_t index);
    int32_t SetControlReadOnly(int32_t index, int32_t on);
    // Sliders and scroll bars.
    int32_t SetControlPosition(int32_t index, int32_t position);
    int32_t SetControlRange(int32_t index, int32_t maximum, int32_t steps);
    int32_t SetControlScrollRange(int32_t index, int32_t position, int32_t maximum, int32_t steps);
    int32_t GetControlPosition(int32_t index);
    int32_t SetControlSliderOption(int32_t index, int32_t on);
    // Spinners (-1 from GetSpinnerValue for anything else).
    int32_t SetSpinnerValue(int32_t index, int32_t value);
    int32_t SetSpinnerItems(int32_t index, const std::vector<std::string>& items, int32_t selection, int32_t clearFirst);
    int32_t GetSpinnerValue(int32_t index);
    // The window of that exact name among the descendants; 0 when there is none.
    int32_t SetChildText(const char* name, const char* text);

protected:
    static int32_t GeneralCallback(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    // The descendant of that exact name, searched without recursion.
    MWin* FindDescendant(const char* name);
    void CreatePainter(MWin* control, const UiObjectRecord& record, bool packed);

    std::map<std::string, int32_t, bool (*)(const std::string&, const std::string&)> m_controlNames;
    std::vector<MWin*> m_controls;
    std::vector<MWin*> m_extraWindows;
    UiObjectRecordListPtr m_records;
    int32_t m_ownsRecords = 0;
    int32_t m_hasRecords = 0;
    int32_t m_usesLayout = 0;
    int32_t m_layoutRequested = 0;
    int32_t m_waitingForResources = 0;
    std::string m_layoutName;
    int32_t m_firstShowPending = 1;
    int32_t m_isPopup = 0;
    int32_t m_keyMapEnabled = 0;
    std::string m_keyMapName;
    KeyMapCallback m_keyMapCallback = nullptr;
    const IMKey* m_keyMapTable = nullptr;
    int32_t m_frameUpdates = 0;
    MemManager* m_memory = nullptr;
    CLoadTexturePack* m_packTask = nullptr;   // one reference, until the window goes
};
