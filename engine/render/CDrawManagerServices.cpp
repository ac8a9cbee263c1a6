// The draw manager's services beyond the frame: the animated cursor, fonts, the game's input
// layouts, device work handed to the queue and the forwarders that take resource wrappers.
#include "engine/render/CDrawManager.h"

#include <cassert>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CAnimatedMouseCursor.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/IDrawManagerHost.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXInputLayout.h"
#include "engine/render/IRenderer.h"
#include "engine/render/ResourceTasks.h"
#include "platform/win32/Threads.h"

namespace {
// A shell that shows no device cursor still gets the first cursor of the process, never another.
std::atomic<bool> g_cursorMadeOnce{false};
// Compared with the upper 16 bits of an event code, so 0x80420001 and 0x80420007 both match.
constexpr uint32_t kCursorTickEvent = 0x8042;
} // namespace

#ifndef NDEBUG
void AssertDeviceThread(const CDrawManager* manager, const char* operation)
{
    // Without a device there is nothing to guard, so the check passes. The message comes before
    // the assert so that both thread ids are logged before the process stops.
    if (!manager || !manager->GetNativeDevice() || manager->IsDeviceThread()) return;
    EchoDebugMessage("ERROR: %s called on thread %lu while thread %lu holds the device", operation ? operation : "?",
                     static_cast<unsigned long>(GetCurrentThreadId()),
                     static_cast<unsigned long>(manager->GetDeviceThreadId()));
    assert(!"device call from a thread that does not hold the device");
}
#endif

// ---- Cursor -------------------------------------------------------------------------------

void CDrawManager::CreateCursor(HWND window, int fullScreen, const char* folder, const char* imageName)
{
    // The old cursor goes first whatever follows: if the test below returns early, m_cursor stays
    // null and the other cursor methods do nothing.
    delete m_cursor;
    m_cursor = nullptr;
    IDrawManagerHost* host = GetHost();
    const bool deviceCursor = host && host->UsesDrawnCursor();
    // The exchange runs only when no host draws the cursor: the first such call finds false and
    // goes on, the second finds true and returns. The store below makes a drawn cursor use up that
    // one chance too.
    if (!deviceCursor && g_cursorMadeOnce.exchange(true)) return;
    g_cursorMadeOnce.store(true);
    m_cursor = new (std::nothrow) CAnimatedMouseCursor(folder, imageName);
    if (!m_cursor) {
        EchoDebugMessage("Could not create mouse cursor - OUT OF MEMORY");
        return;
    }
    m_cursor->SetFullScreen(fullScreen);
    m_cursor->SetWindow(window);
}

void CDrawManager::SetCursorImage(const char* name)
{
    if (m_cursor) m_cursor->SetImage(name);
}

HRESULT CDrawManager::TickCursor(float seconds)
{
    IDrawManagerHost* host = GetHost();
    if (!m_cursor || !host || !host->UsesDrawnCursor()) return S_OK;
    // Reading and clearing in one step loses no request raised by another thread in between. While
    // the host draws no cursor, the early return leaves the request standing.
    if (m_cursorReapply.exchange(false)) m_cursor->ReapplyImage();
    m_cursor->Tick(seconds);
    return S_OK;
}

HRESULT CDrawManager::ForwardCursorEvent(uint32_t event, uint32_t milliseconds, int32_t position)
{
    if (m_cursor && (event >> 16) == kCursorTickEvent) m_cursor->HandleEvent(event, milliseconds, position);
    return S_OK;
}

// ---- Fonts --------------------------------------------------------------------------------

HRESULT CDrawManager::GetFont(std::string* name, const char* face, int32_t height, int32_t weight, int32_t italic,
                              bool create, bool immediate)
{
    if (!m_fontManager) return E_FAIL;
    // Weight and italic act as switches: only the value 1 turns them on, so a weight of 700
    // arrives as false.
    return m_fontManager->FindOrCreateFont(name, face, height, weight == 1, italic == 1, create, immediate);
}

// ---- Queued device work -------------------------------------------------------------------

HRESULT CDrawManager::UpdateAmbientColor(uint32_t color)
{
    auto* task = new (std::nothrow) CUpdateAmbientColorTask(color);
    if (!task) {
        EchoDebugMessage("ERROR: Failed to allocate task for updating ambient light");
        return S_OK;
    }
    // This reference keeps the task valid until QueueTask returns, because an unthreaded manager
    // on its device thread runs the task at once and drops the queue's reference when it is done.
    // The pointer must not be used after the Release below.
    task->AddRef();
    QueueTask(task);
    task->Release();
    return S_OK;
}

// S_OK means the task was handed over, not that the picture was written; a threaded manager runs
// it in a later pass.
HRESULT CDrawManager::TakeScreenShot(const char* fileName, int32_t fileFormat)
{
    if (!fileName) return E_INVALIDARG;
    auto* task = new (std::nothrow) CScreenShotTask(fileName, fileFormat);
    if (!task) return E_OUTOFMEMORY;
    task->AddRef();
    QueueTask(task);
    task->Release();
    return S_OK;
}

// Null stands for an index other than 0 or 1 as well as for an empty slot. With addRef the caller
// owes a Release.
CInputLayoutWrapper* CDrawManager::GetGameInputLayout(int32_t index, bool addRef)
{
    if (index < 0 || index > 1) return nullptr;
    CInputLayoutWrapper* layout = m_gameInputLayouts[index];
    if (layout && addRef) layout->AddRef();
    return layout;
}

// ---- Forwarders over wrappers -------------------------------------------------------------

HRESULT CDrawManager::SetInputLayout(CInputLayoutWrapper* layout)
{
    if (!m_renderer || !layout) return E_FAIL;
    BX_ASSERT_DEVICE_THREAD(this, "SetInputLayout");
    // The reference taken here keeps the object alive through the renderer call even if the
    // wrapper drops its own meanwhile. A wrapper without an object still passes null on.
    IGFXInputLayout* object = layout->GetInputLayout(true);
    const HRESULT hr = m_renderer->SetInputLayout(object);
    if (object) object->Release();
    return hr;
}

HRESULT CDrawManager::SetVertexBuffer(uint32_t stream, CVertexBufferWrapper* buffer, uint32_t offset, uint32_t stride)
{
    if (!m_renderer || !buffer) return E_FAIL;
    BX_ASSERT_DEVICE_THREAD(this, "SetVertexBuffer");
    // Held for this call only, as in SetInputLayout.
    IGFXBuffer* object = buffer->GetBuffer(true);
    const HRESULT hr = m_renderer->SetVertexBuffer(stream, object, offset, stride);
    if (object) object->Release();
    return hr;
}

HRESULT CDrawManager::SetIndexBuffer(CIndexBufferWrapper* buffer)
{
    if (!m_renderer || !buffer) return E_FAIL;
    BX_ASSERT_DEVICE_THREAD(this, "SetIndexBuffer");
    IGFXBuffer* object = buffer->GetBuffer(true);
    const HRESULT hr = m_renderer->SetIndexBuffer(object);
    if (object) object->Release();
    return hr;
}
