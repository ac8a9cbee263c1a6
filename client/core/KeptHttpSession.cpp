// KeptHttpSession: one session, lent to one exchange at a time.
#include "client/core/KeptHttpSession.h"

KeptHttpSession::~KeptHttpSession()
{
    // A request still running on another thread keeps the session's objects alive until it ends.
    if (m_session)
        WinHttpCloseHandle(m_session);
}

HINTERNET KeptHttpSession::Acquire(const std::u16string& userAgent, const std::function<HINTERNET()>& open)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_held)
        return nullptr;
    if (m_session && m_userAgent != userAgent) {
        WinHttpCloseHandle(m_session);
        m_session = nullptr;
    }
    if (!m_session) {
        m_session = open();
        if (!m_session)
            return nullptr;
        m_userAgent = userAgent;
    }
    m_held = true;
    return m_session;
}

void KeptHttpSession::Release(HINTERNET session)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (session == m_session)
        m_held = false;
}
