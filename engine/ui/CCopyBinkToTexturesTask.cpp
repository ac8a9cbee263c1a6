// Frame copies of the video window.
#include "engine/ui/CCopyBinkToTexturesTask.h"

#include "engine/ui/CBinkVideoState.h"

// Holds the video state by a reference while queued; Execute clears the pending flag and completes
// only once CopyFrameToTextures returns nonzero, and otherwise leaves the task to be retried.
CCopyBinkToTexturesTask::CCopyBinkToTexturesTask(CBinkVideoState* video, int32_t generation)
    : m_video(video), m_generation(generation)
{
    if (m_video) m_video->AddRef();
}

CCopyBinkToTexturesTask::~CCopyBinkToTexturesTask()
{
    if (m_video) m_video->Release();
}

void CCopyBinkToTexturesTask::Execute()
{
    if (!m_video) {
        Complete();
        return;
    }
    if (!m_video->CopyFrameToTextures(m_generation)) return;
    m_video->EndCopy();
    Complete();
}
