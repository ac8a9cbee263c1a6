// Start-up and data-load utilities of the shell: the full-screen movie popup and the completion
// of the candidate definitions once every data file was read.
#pragma once

#include <cstdint>

class CMessageData;

// The game's popup manager's queue, as the movie request reaches it: the queued request takes a
// reference of its own to the payload and drops it when the request leaves the queue.
class IGamePopupQueue {
public:
    virtual ~IGamePopupQueue() = default;
    virtual void QueueRequest(int32_t kind, CMessageData* payload, int32_t group) = 0;
};

// Not owned; null until the game's popup manager exists.
void SetGamePopupQueue(IGamePopupQueue* queue);
IGamePopupQueue* GetGamePopupQueue();

// One request of kind 13 at the end of the popup queue whose payload's caption is the movie's file
// name; nothing without the popup manager or memory for the payload.
void QueueMoviePopup(const char* movieFile);

// Lets every candidate definition of the candidate file list complete itself, in list order.
void FinishCandidateDefinitions();
