// Row layouts' pictures loaded with their windows.
#include "game/screens/RowPackPreload.h"

#include <new>
#include <string>

#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/ResourceTasks.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/WindowLayoutLoader.h"

// The layout records are acquired on every call, even when the pictures were already queued. The
// flag stays 0 when the pack is already loaded or there is no draw manager, and RowPackReady then
// waits for nothing.
void PreloadRowPack(const char* layout, int32_t* queued)
{
    if (!layout || !queued) return;
    AcquireLayoutRecords(layout);
    CDrawManager* draw = GetDrawManager();
    if (*queued || !draw || IsTexturePackLoaded(layout)) return;
    *queued = 1;
    auto* task = new (std::nothrow) CLoadTexturePack(layout, nullptr);
    if (!task) return;
    // This reference covers the check and the queueing, and is released whether or not the task
    // was queued.
    task->AddRef();
    if (!task->RefusesFollowUp()) draw->QueueTask(task);
    task->Release();
}

bool RowPackReady(const char* layout, int32_t queued)
{
    if (!queued || !GetResourceManager()) return true;
    std::string path;
    if (FAILED(ResolveLayoutName(path, layout))) return true;
    return IsTexturePackLoaded(layout) != 0;
}
