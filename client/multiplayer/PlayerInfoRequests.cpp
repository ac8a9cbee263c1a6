// The worker that fetches player information for the overlay's connection list.
#include "client/multiplayer/PlayerInfoRequests.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "client/core/QPL_CLIENT.h"
#include "client/multiplayer/GameConnectivity.h"
#include "client/multiplayer/PlayerDataUpdatedCallback.h"

namespace {

struct Worker {
    std::mutex lock;
    std::condition_variable wake;
    std::thread thread;
    std::vector<int32_t> players;
    int32_t gameID = 0;
    bool queued = false;
    bool busy = false;
    bool stop = false;
    // Set while a stop waits for the worker: a list that arrives then (the client's callbacks run on
    // their own threads) must neither start a second worker nor call the first one back.
    bool stopping = false;
};

Worker& TheWorker()
{
    static Worker* worker = new Worker();   // outlives every caller, at exit too
    return *worker;
}

void Run()
{
    Worker& w = TheWorker();
    std::unique_lock<std::mutex> hold(w.lock);
    for (;;) {
        w.wake.wait(hold, [&] { return w.queued || w.stop; });
        if (w.stop)
            return;
        const std::vector<int32_t> players = std::move(w.players);
        const int32_t gameID = w.gameID;
        w.players.clear();
        w.queued = false;
        w.busy = true;
        hold.unlock();
        bool asked = false;
        for (int32_t id : players) {
            {
                std::lock_guard<std::mutex> check(w.lock);
                if (w.stop || w.queued)
                    break;   // stopping, or a newer list replaces this one
            }
            if (QPL_CLIENT* client = GetQPLClient()) {
                client->GetPlayerInfo(id, gameID);
                asked = true;
            }
        }
        bool stopping = false;
        {
            std::lock_guard<std::mutex> check(w.lock);
            stopping = w.stop;
        }
        if (asked && !stopping)
            RunDefaultPlayerDataUpdatedHandler();   // the same list: rows only, no new requests
        hold.lock();
        w.busy = false;
        w.wake.notify_all();
    }
}

} // namespace

void RequestPlayerInfo(const std::vector<int32_t>& playerIDs, int32_t gameID)
{
    Worker& w = TheWorker();
    std::lock_guard<std::mutex> hold(w.lock);
    if (w.stopping)
        return;   // the windows the rows were for are going away
    w.players = playerIDs;
    w.gameID = gameID;
    w.queued = true;
    if (!w.thread.joinable()) {
        w.stop = false;
        w.thread = std::thread(Run);
    }
    w.wake.notify_all();
}

void StopPlayerInfoRequests()
{
    Worker& w = TheWorker();
    std::thread thread;
    {
        std::lock_guard<std::mutex> hold(w.lock);
        if (!w.thread.joinable())
            return;
        if (w.thread.get_id() == std::this_thread::get_id())
            return;   // the worker's own rebuild never stops itself
        w.stop = true;
        w.stopping = true;
        w.players.clear();
        w.queued = false;
        thread = std::move(w.thread);
        w.wake.notify_all();
    }
    thread.join();
    std::lock_guard<std::mutex> hold(w.lock);
    w.stop = false;
    w.stopping = false;
}

bool PlayerInfoRequestsPending()
{
    Worker& w = TheWorker();
    std::lock_guard<std::mutex> hold(w.lock);
    return w.queued || w.busy;
}
