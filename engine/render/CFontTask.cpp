// Font creation on the device thread.
#include "engine/render/CFontTask.h"

#include "engine/render/CDrawManager.h"
#include "engine/render/CFontWrapper.h"

// Holds a wrapper reference until its font is created. Execute returns without Complete when the
// device is absent or creation fails, so the task can run again; success hands over the font,
// drops the reference and completes the task.
CFontTask::CFontTask(CFontWrapper* font) : m_font(font)
{
    if (m_font) m_font->AddRef();
}

CFontTask::~CFontTask()
{
    if (m_font) m_font->Release();
}

void CFontTask::Execute()
{
    if (!m_font) {
        Complete();
        return;
    }
    CDrawManager* manager = GetDrawManager();
    IDirect3DDevice9* device = manager ? manager->GetNativeDevice() : nullptr;
    if (!device) return;
    ID3DXFont* font = nullptr;
    if (FAILED(D3DXCreateFontIndirectA(device, &m_font->GetDescription(), &font)) || !font) return;
    m_font->SetFont(font);
    font->Release();
    m_font->Release();
    m_font = nullptr;
    Complete();
}
