// Redirections of the network thread's wait.
#include "platform/raknet/ReceiveEvent.h"

namespace RakNet {

// Keeps a map from a socket to the descriptor watched in its place; a mutex guards each access,
// and WaitOn and Restore run m_changed after a change.
bool ReceiveEvent::WaitOn(int socket, int descriptor)
{
    if (socket < 0 || descriptor < 0) return false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Naming the socket itself drops its entry, so GetRedirect gives -1 again.
        if (descriptor == socket) m_redirects.erase(socket);
        else m_redirects[socket] = descriptor;
    }
    // Runs after the lock is released, so the callback may call GetRedirect without locking
    // m_mutex twice.
    if (m_changed) m_changed();
    return true;
}

void ReceiveEvent::Restore(int socket)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_redirects.erase(socket);
    }
    if (m_changed) m_changed();
}

int ReceiveEvent::GetRedirect(int socket) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto it = m_redirects.find(socket);
    return it == m_redirects.end() ? -1 : it->second;
}

void ReceiveEvent::Clear()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_redirects.clear();
}

} // namespace RakNet
