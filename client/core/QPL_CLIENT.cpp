// The client object: construction, destruction, session state, thread slots, the keep-alive
// thread and the library's client pointer.
#include "client/core/QPL_CLIENT.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "client/core/CHttpPoster.h"
#include "client/core/LastResponseTable.h"
#include "engine/foundation/CThread.h"
#include "client/core/ClientConnectivity.h"
#include "engine/foundation/DebugLog.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Synch.h"
#include "platform/win32/Threads.h"

namespace {

// The atomic covers the pointer alone; it does not keep the client alive for a caller that has
// read it.
std::atomic<QPL_CLIENT*> g_client{nullptr};

// How long the destructor's Disconnect may take before its exchange is aborted.
constexpr auto kDisconnectBound = std::chrono::milliseconds(3000);

} // namespace

QPL_CLIENT* GetQPLClient() { return g_client.load(); }
void SetQPLClient(QPL_CLIENT* client) { g_client.store(client); }

QPL_CLIENT::QPL_CLIENT()
{
    // Manual-reset and created signalled, so a wait made before any download has begun returns at
    // once.
    m_avatarEvent = CreateEventW(nullptr, TRUE, TRUE, u"AvatarImageAvailableEvent");
    ResponseDataRecord first;
    first.OperationName = u"QPLInitializeClient";
    GetResponseMessageForCode(0, first.Message);
    // Filing under id 0 also moves the last operation id from its initial kOperationKeepAlive to
    // 0.
    FileLastResponse(0, first);
}

QPL_CLIENT::~QPL_CLIENT()
{
    // After Destroy this is the second Close: it takes the short path and finds the slots and
    // strays already emptied.
    Close();
}

void QPL_CLIENT::Destroy(QPL_CLIENT* client)
{
    if (!client)
        return;
    if (client->Close()) {
        delete client;
        return;
    }
    // Reachable to the end, so the thread's client is neither freed nor reported as leaked: the
    // list itself is never destroyed, since static destructors run before the leak check.
    static std::mutex keptLock;
    static auto* kept = new std::vector<QPL_CLIENT*>;
    std::lock_guard<std::mutex> hold(keptLock);
    kept->push_back(client);
    TimeStampedLogLine("QPL: a thread of the client did not stop in time; the client is kept to the process's end");
}

bool QPL_CLIENT::Close()
{
    // Closed already: only the threads an earlier stop left running may still be asked.
    if (m_closed)
        return StopAllSlots();
    // Set before the work below, so a repeated call neither sends Disconnect again nor closes the
    // event twice.
    m_closed = true;
    // The library's multiplayer session ends with its client (its thread is waited for).
    if (GetQPLClient() == this)
        GetClientConnectivity().EndConnectionSession(kEndSessionClientDestroyed);
    if (m_avatarEvent) {
        CloseHandle(m_avatarEvent);
        m_avatarEvent = nullptr;
    }
    // Exchanges in flight on the client's threads end now; only this thread may still send.
    m_closingThread.store(GetCurrentThreadId());
    AbortExchanges();

    // Disconnect within a bound, whatever the service does.
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    // The watchdog uses this function's locals by reference, so it must be joined before they go
    // out of scope.
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> hold(doneLock);
        // The predicate form answers false only when the bound passes with done still false. A
        // Disconnect that takes 200 ms gives true and nothing is aborted; at 3000 ms without done
        // the posters are aborted. It also copes with a notification sent before the wait began.
        if (!doneSignal.wait_for(hold, kDisconnectBound, [&] { return done; })) {
            std::lock_guard<std::mutex> posters(m_posterLock);
            for (CHttpPoster* poster : m_posters)
                poster->Abort();
        }
    });
    Disconnect();
    {
        // Without the lock, done could change between the watchdog's test and its sleep; the
        // notification would be lost and the close would last the whole bound.
        std::lock_guard<std::mutex> hold(doneLock);
        done = true;
    }
    doneSignal.notify_all();
    watchdog.join();

    // Stopped before the session is reset, so a thread that ended here cannot write session state
    // back afterwards.
    const bool stopped = StopAllSlots();
    ResetSession();
    // The pointer is cleared last, so code that looks the client up while Disconnect and the
    // thread stops run still finds it. A pointer to another client is left alone.
    if (GetQPLClient() == this)
        SetQPLClient(nullptr);
    return stopped;
}

void QPL_CLIENT::SetServiceCredentials(const QPLLoginCredentials& credentials)
{
    std::lock_guard<std::mutex> hold(m_loginLock);
    m_serviceCredentials = credentials;
}

void QPL_CLIENT::SetLogin(const std::u16string& loginID, const std::u16string& password)
{
    std::lock_guard<std::mutex> hold(m_loginLock);
    // Flag 0 marks the pair as plain text; the UserName and Email already in m_login stay.
    m_login.Set(loginID, password, 0);
}

QPLLoginCredentials QPL_CLIENT::GetLogin() const
{
    std::lock_guard<std::mutex> hold(m_loginLock);
    // The returned copy is built before hold is released, so it cannot mix two logins. The string
    // getters below rely on the same order.
    return m_login;
}

std::u16string QPL_CLIENT::GetToken() const
{
    std::lock_guard<std::mutex> hold(m_tokenLock);
    return m_token;
}

void QPL_CLIENT::SetToken(const std::u16string& token)
{
    std::lock_guard<std::mutex> hold(m_tokenLock);
    m_token = token;
}

std::u16string QPL_CLIENT::GetConnectionGUID() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_connectionGUID;
}

void QPL_CLIENT::SetConnectionGUID(const std::u16string& guid)
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_connectionGUID = guid;
}

uint32_t QPL_CLIENT::GetKeepAliveInterval() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_keepAliveInterval;
}

void QPL_CLIENT::ResetTimeSinceLastExchange()
{
    std::lock_guard<std::mutex> hold(m_exchangeTimeLock);
    m_timeSinceLastExchange = 0;
}

uint32_t QPL_CLIENT::AddTimeSinceLastExchange(uint32_t ms)
{
    std::lock_guard<std::mutex> hold(m_exchangeTimeLock);
    // Summed in 64 bits and capped: 4294967000 + 1000 is stored as 4294967295. In 32 bits it would
    // wrap to 704 and look like a recent exchange.
    const uint64_t total = static_cast<uint64_t>(m_timeSinceLastExchange) + ms;
    m_timeSinceLastExchange = total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
    return m_timeSinceLastExchange;
}

uint32_t QPL_CLIENT::GetTimeSinceLastExchange() const
{
    std::lock_guard<std::mutex> hold(m_exchangeTimeLock);
    return m_timeSinceLastExchange;
}

int32_t QPL_CLIENT::GetPlayerID() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_playerID;
}

void QPL_CLIENT::SetPlayerID(int32_t id)
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_playerID = id;
}

std::u16string QPL_CLIENT::GetAccountEmail() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_accountEmail;
}

void QPL_CLIENT::SetAccountEmail(const std::u16string& email)
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_accountEmail = email;
}

void QPL_CLIENT::SetCurrentTournamentID(int32_t id)
{
    // Changes only the id that IsQueued reads, not the tournament record; a later
    // UpdateCurrentTournament overwrites it with the record's own id.
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_currentTournamentID = id;
}

void QPL_CLIENT::SetQuickStartQueued(int32_t queued)
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_quickStartQueued = queued;
}

int32_t QPL_CLIENT::IsQueued() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    // The whole || expression is the condition: tournament 5 with no quick start gives 1, and only
    // two zeros give 0. One lock covers both reads, so they belong to the same moment.
    return m_currentTournamentID != 0 || m_quickStartQueued != 0 ? 1 : 0;
}

// --- Thread slots ------------------------------------------------------------------------

bool QPL_CLIENT::StopAndDelete(CThread* thread)
{
    // Null counts as stopped, so the content of an empty slot can be passed as it is.
    if (!thread)
        return true;
    if (thread->IsRunning(0)) {
        thread->Stop(1);
        // This second look decides the outcome; what Stop itself answers is not used.
        if (thread->IsRunning(0)) {
            // Deleting it would free what it still runs on, and so would deleting this client:
            // it is kept with the client and asked again when the client closes.
            TimeStampedLogLine("QPL: thread %s did not stop in time; left running", thread->GetName());
            // m_slotLock is not recursive, so callers must not hold it when they call
            // StopAndDelete.
            std::lock_guard<std::mutex> hold(m_slotLock);
            // A thread is listed once only, since StopAllSlots handles each entry and would delete
            // a repeated one twice.
            if (std::find(m_strays.begin(), m_strays.end(), thread) == m_strays.end())
                m_strays.push_back(thread);
            return false;
        }
    }
    // The thread is owned here: after a true answer the caller's pointer is no longer valid.
    delete thread;
    return true;
}

size_t QPL_CLIENT::StrayThreadCount() const
{
    std::lock_guard<std::mutex> hold(m_slotLock);
    return m_strays.size();
}

void QPL_CLIENT::SetThreadSlot(ThreadSlot slot, CThread* thread)
{
    CThread* old = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_slotLock);
        // Read and replaced under one lock, so two callers replacing the same slot cannot both
        // receive the same old thread.
        old = m_slots[slot];
        m_slots[slot] = thread;
    }
    // Runs after the lock is released, because StopAndDelete may wait for the thread and takes the
    // lock itself. Setting the thread already in the slot deletes nothing; setting null just stops
    // the old one.
    if (old && old != thread)
        StopAndDelete(old);
}

CThread* QPL_CLIENT::TakeThreadSlot(ThreadSlot slot)
{
    std::lock_guard<std::mutex> hold(m_slotLock);
    // Ownership passes to the caller: StopAllSlots will no longer find this thread, so the caller
    // has to stop and delete it.
    CThread* thread = m_slots[slot];
    m_slots[slot] = nullptr;
    return thread;
}

CThread* QPL_CLIENT::ThreadInSlot(ThreadSlot slot) const
{
    std::lock_guard<std::mutex> hold(m_slotLock);
    // The slot keeps ownership and the lock covers only this read; the pointer holds good until
    // the slot's thread is replaced or stopped.
    return m_slots[slot];
}

bool QPL_CLIENT::HasThread(ThreadSlot slot) const
{
    std::lock_guard<std::mutex> hold(m_slotLock);
    return m_slots[slot] != nullptr;
}

bool QPL_CLIENT::StopAllSlots()
{
    bool stopped = StopCrashReportWorkers();
    std::vector<CThread*> threads;
    {
        // Slots and strays are emptied into a local list under the lock, so the stops below run
        // without it.
        std::lock_guard<std::mutex> hold(m_slotLock);
        for (int i = 0; i < kSlotCount; ++i) {
            if (m_slots[i])
                threads.push_back(m_slots[i]);
            m_slots[i] = nullptr;
        }
        // The threads an earlier stop left running are asked again: the client must outlive them.
        threads.insert(threads.end(), m_strays.begin(), m_strays.end());
        // A thread that again fails to stop is put back by StopAndDelete, so a later Close asks it
        // once more.
        m_strays.clear();
    }
    for (CThread* thread : threads)
        if (thread->IsRunning(50))
            thread->Stop(0);   // every thread hears its stop request before any is waited for
    // The call stands left of && so it runs for every thread even after one has failed. The other
    // way round, the remaining threads would be neither stopped nor kept in any list.
    for (CThread* thread : threads)
        stopped = StopAndDelete(thread) && stopped;
    return stopped;
}

// --- Last responses ----------------------------------------------------------------------

uint32_t QPL_CLIENT::GetLastOperationID() const
{
    std::lock_guard<std::mutex> hold(m_lastResponseLock);
    return m_lastOperationID;
}

void QPL_CLIENT::FileLastResponse(uint32_t operationID, const ResponseDataRecord& record)
{
    // Refused ids return before the last operation id is touched, so GetLastOperationID still
    // names the operation filed before.
    if (operationID == 1 || operationID >= kLastResponseSlots)
        return;
    std::lock_guard<std::mutex> hold(m_lastResponseLock);
    RecordLastResponse(operationID, record);
    // Changed under the same lock as the record, so a reader of the id does not see it before its
    // record is filed.
    m_lastOperationID = operationID;
}

// --- Keep-alive --------------------------------------------------------------------------

void QPL_CLIENT::StartKeepAlive()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kClientRegistryKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        char16_t buffer[260] = {};
        // Sizes are in bytes: 520 less 2 leaves 518, so the last character of the zeroed buffer is
        // never written.
        DWORD size = sizeof buffer - sizeof(char16_t);
        DWORD type = 0;
        // A value longer than the buffer is refused whole, never cut.
        const LONG status =
            RegQueryValueExW(key, u"ConnectionGUID", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        if (status == ERROR_MORE_DATA)
            TimeStampedLogLine("QPL: the registry value ConnectionGUID is longer than 259 characters; ignored");
        if (status == ERROR_SUCCESS && type == REG_SZ) {
            // The returned size counts a stored terminator: "AB" saved with its zero is 6 bytes,
            // hence 3 characters, and the loop below trims it to 2. Left in, the zero would become
            // part of the GUID.
            std::u16string guid(buffer, size / sizeof(char16_t));
            while (!guid.empty() && guid.back() == u'\0')
                guid.pop_back();
            // An empty value leaves the GUID the client already has.
            if (!guid.empty())
                SetConnectionGUID(guid);
        }
        RegCloseKey(key);
    }
    // The GUID is read again on every call; only the thread start is skipped. The test looks at
    // the slot, not at whether its thread still runs.
    if (HasThread(kKeepAliveSlot))
        return;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        // Cleared before the start, so the new thread does not begin with an interval left from
        // earlier.
        m_keepAliveInterval = 0;
    }
    StartSessionThread(kKeepAliveSlot, KeepAliveThreadProc, "QPL keep-alive");
}

void QPL_CLIENT::WriteRegistryGUID(const std::u16string& guid)
{
    HKEY key = nullptr;
    // Opens the key or makes it when absent. On failure nothing is stored and the caller is not
    // told.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kClientRegistryKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    // The size is in bytes and includes the terminator, as REG_SZ expects: 36 characters give (36
    // + 1) * 2 = 74.
    RegSetValueExW(key, u"ConnectionGUID", 0, REG_SZ, reinterpret_cast<const BYTE*>(guid.c_str()),
                   static_cast<DWORD>((guid.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}
