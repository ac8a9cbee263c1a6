// The print shop: the list of print-shop templates, the candidate in the setup scene, the slogan
// the player types and a preview of the selected template filled with the candidate. Reached
// from the candidate set-up screen, which hands over the candidate; Back returns there.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/ui/classEditFieldWin.h"

class CCustomListBox;
class CPrintShopTemplate;
class CPrintShopTemplateWnd;
class CPrintingWnd;
class classCandidateFromFile;

class CPrintShopWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kSloganTitle,
        kSlogan,
        kSloganDot,
        kFolderTitle,
        kFolderDot,
        kTitle,
        kBack,
        kPrint,
        kList,
        kModelView,
        kPreviewContainer,
        kPreview,
        kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr const char* kLayout = "PrintShopWnd.kvpack";
    static constexpr int32_t kPopupKind = 15;
    static constexpr int32_t kSloganLength = 200;

    explicit CPrintShopWnd(MWin* parent);
    ~CPrintShopWnd() override;

    void Initialize() override;
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // The candidate whose posters are printed (a reference held; the old one released).
    void SetCandidate(classCandidateFromFile* candidate);
    classCandidateFromFile* GetCandidate() const { return m_candidate; }
    // Empties the slogan, turns the scene's camera to the options view and fills the template
    // list, selecting its first row.
    void UpdateControls();
    // Makes the template's poster window and refreshes the preview.
    void SelectTemplate(CPrintShopTemplate* item);
    // Fills the selected template's poster window with the candidate and the slogan and fits the
    // preview picture into its frame keeping the poster's proportions. E_FAIL without a selected
    // template that has a poster window.
    HRESULT UpdatePrintPreview();
    // Shows the printing notice and prints after a short wait (at once without the shell's
    // processes). Refused without a selected template (logged; the notice stays hidden).
    bool StartPrint();
    // Prints the selected template on the default printer, one page fitted to the page width,
    // turned for a landscape template; every failure is logged and hides the notice.
    void Print();
    // Drops the candidate pictures of every poster window.
    void ReleaseTemplatePictures();
    // Full screen only, with multisampling set: switched off while the print shop is shown
    // (leaving false) and back to the setting on leaving (true), since the printer's dialog-box
    // mode cannot be had with a multisampled back buffer. The device is reset on the thread that
    // owns it; a window or a setting of 0 leaves the video mode alone.
    void SetPrintVideoMode(bool leaving);
    // The preview lives in device memory: after a device loss it is drawn again at the next event
    // (the shell's device-lost handling asks for it, on whichever thread lost the device).
    void RequestPreviewRefresh() { m_refreshPending.store(true); }
    bool IsPreviewRefreshPending() const { return m_refreshPending.load(); }
    // The selected row's template with an added reference (the caller releases it), or null.
    CPrintShopTemplate* GetSelectedTemplate() const;
    CCustomListBox* GetList() const { return m_list; }
    CPrintingWnd* GetPrintingNotice() const { return m_notice; }

    // Where a picture of w by h goes inside a container of cw by ch: as large as fits with its
    // proportions kept, centred.
    static RECT FitPreview(int32_t w, int32_t h, int32_t cw, int32_t ch);

private:
    void UpdatePrintButton();
    // Draws the poster off screen and shows the picture in control 11; S_FALSE without a device.
    HRESULT DrawPreview(CPrintShopTemplateWnd* poster);

    classCandidateFromFile* m_candidate = nullptr;
    CCustomListBox* m_list = nullptr;   // a control of the screen
    CPrintingWnd* m_notice = nullptr;   // a child of the screen
    std::atomic<bool> m_refreshPending{false};
    bool m_previewBusy = false;
    int32_t m_artRetries = 0;   // refreshes asked for while the selected poster's pictures load
    int32_t m_artSteady = 0;    // drawings in a row that found its pictures loaded (up to 2)
};

// The print shop while one exists (the first one made), else null.
CPrintShopWnd* FindPrintShopWnd();
