// The movie popup request and the completion of the candidate definitions.
#include "game/scene/StartupUtilities.h"

#include <atomic>
#include <new>

#include "engine/ui/CMessageData.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/classCandidateFromFile.h"

namespace {

constexpr int32_t kMoviePopupKind = 13;

std::atomic<IGamePopupQueue*> g_queue{nullptr};

} // namespace

void SetGamePopupQueue(IGamePopupQueue* queue) { g_queue.store(queue); }
IGamePopupQueue* GetGamePopupQueue() { return g_queue.load(); }

void QueueMoviePopup(const char* movieFile)
{
    IGamePopupQueue* queue = GetGamePopupQueue();
    if (!queue) return;
    CMessageData* payload = new (std::nothrow) CMessageData;
    if (!payload) return;
    payload->AddRef();   // the local request's
    payload->caption = movieFile ? movieFile : "";
    queue->QueueRequest(kMoviePopupKind, payload, 0);
    payload->Release();   // the queued copy keeps the only reference
}

void FinishCandidateDefinitions()
{
    CCandidateFileList* list = CCandidateFileList::Get();
    if (!list) return;
    const auto [first, last] = list->GetCandidateRange();
    for (auto it = first; it != last; ++it)
        if (*it) (*it)->FinishLoading();
}
