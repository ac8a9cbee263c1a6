// The client's crash-report workers: started one per report, kept until they end.
#include <chrono>
#include <thread>

#include "client/core/CQPL_CrashReporterThread.h"
#include "client/core/QPL_CLIENT.h"

int QPL_CLIENT::StartCrashReportUpload(std::unique_ptr<ExceptionDataRecord> record)
{
    // A file of no bytes would be read from the disk under the record's name: a report without
    // an archive is refused instead.
    if (!record || record->ReportData.empty())
        return 0;
    std::vector<CThread*> finished;
    auto* worker = new CQPL_CrashReporterThread(std::move(record));
    {
        std::lock_guard<std::mutex> hold(m_crashWorkerLock);
        for (auto it = m_crashWorkers.begin(); it != m_crashWorkers.end();) {
            auto* kept = static_cast<CQPL_CrashReporterThread*>(*it);
            if (kept->GetOutcome() != CQPL_FileUploaderThread::Outcome::Running) {
                finished.push_back(kept);
                it = m_crashWorkers.erase(it);
            } else {
                ++it;
            }
        }
        m_crashWorkers.push_back(worker);
    }
    worker->Resume();
    // An ended outcome is set on the worker's last step: joining it is short.
    for (CThread* thread : finished)
        StopAndDelete(thread);
    return 1;
}

size_t QPL_CLIENT::CrashReportWorkerCount() const
{
    std::lock_guard<std::mutex> hold(m_crashWorkerLock);
    return m_crashWorkers.size();
}

bool QPL_CLIENT::WaitForCrashReportWorkers(uint32_t timeoutMs) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool running = false;
        {
            std::lock_guard<std::mutex> hold(m_crashWorkerLock);
            for (CThread* thread : m_crashWorkers)
                if (static_cast<CQPL_CrashReporterThread*>(thread)->GetOutcome() ==
                    CQPL_FileUploaderThread::Outcome::Running)
                    running = true;
        }
        if (!running)
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool QPL_CLIENT::StopCrashReportWorkers()
{
    std::vector<CThread*> workers;
    {
        std::lock_guard<std::mutex> hold(m_crashWorkerLock);
        workers.swap(m_crashWorkers);
    }
    for (CThread* thread : workers)
        if (thread->IsRunning(0))
            thread->Stop(0);
    bool stopped = true;
    for (CThread* thread : workers)
        stopped = StopAndDelete(thread) && stopped;
    return stopped;
}
