// The game's fonts and the frames-per-second overlay the game's frame draws when asked for.
#include "game/shell/CBXShell.h"

#include <cstdio>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CSpriteWrapper.h"
#include "engine/render/ResourceTasks.h"

namespace {

// The frame-rate font's key; the font manager replaces it with the name the font was made under.
std::string g_frameRateFont = "FrameRate";
// The text is formatted into this one shared buffer on each draw, so DrawFrameRate must not run on
// two threads at once.
char g_frameRateText[32];

} // namespace

// The face name that AddPrivateFont writes to m_privateFontFace is what the overlay's font is made
// from. If that file fails, the name is cleared and no overlay font is created, but the two folder
// loads still run.
void CBXShell::LoadFonts()
{
    CDrawManager* manager = GetDrawManager();
    CFontManager* fonts = manager ? manager->GetFontManager() : nullptr;
    if (!fonts) return;
    if (!fonts->AddPrivateFont("fonts/lithogrb.ttf", &m_privateFontFace)) {
        DebugMessage("Could not add the font file fonts/lithogrb.ttf");
        m_privateFontFace.clear();
    }
    fonts->LoadPrivateFonts("fonts", "*.ttf");
    fonts->LoadPrivateFonts("fonts", "*.otf");
    if (!m_privateFontFace.empty())
        fonts->CreateFontByPointSize(&g_frameRateFont, m_privateFontFace.c_str(), 12, false, false);
}

// The face name must still be set when the font is removed, so it is cleared afterwards. Clearing
// it makes a second call skip the removal.
void CBXShell::UnloadFonts()
{
    CDrawManager* manager = GetDrawManager();
    CFontManager* fonts = manager ? manager->GetFontManager() : nullptr;
    if (fonts && !m_privateFontFace.empty()) fonts->RemovePrivateFont(m_privateFontFace.c_str());
    m_privateFontFace.clear();
    ReleaseFrameRateSprite();
}

void CBXShell::QueueFrameRateSprite()
{
    CDrawManager* manager = GetDrawManager();
    if (!manager || m_frameRateSprite) return;
    // The task gets the address of the member, not a sprite, so the shell has to outlive the
    // queued task. Until the member is filled, DrawFrameRate returns early.
    auto* task = new CCreateSpriteTask("FrameRate", &m_frameRateSprite);
    task->AddRef();
    manager->QueueTask(task);
    task->Release();
}

void CBXShell::ReleaseFrameRateSprite()
{
    if (CSpriteWrapper* sprite = m_frameRateSprite) {
        // Cleared before the release, so the member never points at a wrapper this shell has given
        // up.
        m_frameRateSprite = nullptr;
        sprite->Release();
    }
}

void CBXShell::DrawFrameRate()
{
    if (!m_frameRateSprite || m_frameRateDisplay != 1) return;
    CDrawManager* manager = GetDrawManager();
    CFontManager* fonts = manager ? manager->GetFontManager() : nullptr;
    ID3DXSprite* sprite = m_frameRateSprite->GetSprite();
    if (!fonts || !sprite) {
        // GetSprite hands over a reference, so this early exit has to release it just as the
        // normal path does.
        if (sprite) sprite->Release();
        return;
    }
    // One decimal is kept: 59.94 is shown as "59.9".
    std::snprintf(g_frameRateText, sizeof g_frameRateText, "%3.1f", GetFramesPerSecond());
    const RECT rect{0, 70, 200, 150};
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    fonts->DrawTextShadowed(g_frameRateFont.c_str(), g_frameRateText, &rect, DT_LEFT | DT_TOP, D3DCOLOR_ARGB(255, 0, 0, 0),
                            sprite, 0, false, 0, 0, false, 0);
    sprite->End();
    sprite->Release();
}
