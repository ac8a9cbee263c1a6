// The colour swatch picker shown as a popup: a palette of colour (and texture) entries, the
// current selection, and callbacks on accept and cancel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/classEditFieldWin.h"

class CColorSelectWnd : public classEditFieldWin {
public:
    using Callback = void (*)(CColorSelectWnd* window, void* context);

    explicit CColorSelectWnd(MWin* parent);
    ~CColorSelectWnd() override;

    void ClearEntries();
    void AddColorEntry(uint32_t argb);
    void AddTextureEntry(const char* fileName);
    // Makes a selection; notify says whether the owner hears of it.
    void SelectColor(uint32_t argb, int32_t notify);
    void SelectTexture(const char* fileName, int32_t notify);
    uint32_t GetColor() const { return m_color; }
    const std::string& GetTextureName() const { return m_texture; }
    void SetAcceptCallback(Callback callback, void* context);
    void SetCancelCallback(Callback callback, void* context);
    // The palette's colour entries in order (texture entries count as 0).
    const std::vector<uint32_t>& GetColorEntries() const { return m_entries; }
    // The user's answer: the accept or the cancel callback runs, then the window hides.
    void Accept();
    void Cancel();
    void Show() override;

private:
    std::vector<uint32_t> m_entries;
    uint32_t m_color = 0xFF000000u;
    std::string m_texture;
    Callback m_accept = nullptr;
    Callback m_cancel = nullptr;
    void* m_acceptContext = nullptr;
    void* m_cancelContext = nullptr;
};
