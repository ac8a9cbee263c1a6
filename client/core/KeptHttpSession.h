// The WinHTTP session a client keeps between its exchanges, so that they reuse one kept-alive
// connection to the service instead of a new TCP connection and TLS handshake each; an exchange
// holds it alone while it runs, and one that finds it busy opens a session of its own.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "platform/http/WinHttp.h"

class KeptHttpSession {
public:
    KeptHttpSession() = default;
    ~KeptHttpSession();
    KeptHttpSession(const KeptHttpSession&) = delete;
    KeptHttpSession& operator=(const KeptHttpSession&) = delete;

    // The kept session, held until Release; open() makes it when there is none or the one kept
    // serves another user agent. Null when another exchange holds it or open() failed.
    HINTERNET Acquire(const std::u16string& userAgent, const std::function<HINTERNET()>& open);
    void Release(HINTERNET session);

private:
    std::mutex m_lock;
    HINTERNET m_session = nullptr;
    std::u16string m_userAgent;
    bool m_held = false;
};
