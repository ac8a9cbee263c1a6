// The background workers' thread loop: stop and pause tests around each work step, the work
// event's gate and the optional pacing.
#include "client/core/CThreadHelper.h"

#include "platform/win32/Synch.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"

CThreadHelper::CThreadHelper(bool withWorkEvent)
    : CThread(&CThreadHelper::ThreadProc, nullptr, 0, 1, withWorkEvent ? 1 : 0)
{
}

CThreadHelper::~CThreadHelper() = default;

void CThreadHelper::StopBeforeDestruction()
{
    if (GetHandle() && IsRunning(0)) Stop(1);
}

CThreadHelper::Gate CThreadHelper::TestStopAndPause()
{
    if (isStopEventSignaled(0)) return Gate::End;
    if (isPauseEventSignaled(0)) {
        // Blocks until Resume or Stop; the next pass tests the stop request again.
        SetIsReadyToPause(1);
        Sleep(0);
        Sleep(0);
        return Gate::Paused;
    }
    return Gate::Go;
}

unsigned CThreadHelper::ThreadProc(void* data)
{
    auto* self = static_cast<CThreadHelper*>(data);
    if (!self) return 0;

    LARGE_INTEGER frequency{};
    LARGE_INTEGER last{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&last);
    uint32_t elapsed = 0;

    for (;;) {
        Gate gate = self->TestStopAndPause();
        if (gate == Gate::End) return 0;
        if (gate == Gate::Paused) continue;

        // Without a work event WaitForEvent answers at once, so there is no gate.
        if (self->WaitForEvent(10) == WAIT_OBJECT_0) {
            const uint32_t interval = self->m_pacingInterval.load();
            if (interval != 0) {
                LARGE_INTEGER now{};
                QueryPerformanceCounter(&now);
                const long long counts = now.QuadPart - last.QuadPart;
                const long long f = frequency.QuadPart;
                // Split so that a long-lived worker's count times 1000 cannot overflow.
                const long long ms = f > 0 ? counts / f * 1000 + counts % f * 1000 / f : 0;
                elapsed = ms < 0 ? 0u : (ms > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(ms));
                last = now;
            }
            if (self->DoWork(elapsed) == 0) return 0;
            if (self->AutoResetWaitForEvent()) self->ResetWaitForEvent();
        }

        gate = self->TestStopAndPause();
        if (gate == Gate::End) return 0;
        if (gate == Gate::Paused) continue;

        const uint32_t interval = self->m_pacingInterval.load();
        if (interval != 0) Sleep(interval);
    }
}
