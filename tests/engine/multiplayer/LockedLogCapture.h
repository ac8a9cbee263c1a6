// Every time-stamped log line while it lives, safe to read while other threads log (the proxy
// roles log from the peers' network threads and the engines' own threads).
#pragma once

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

#include "engine/foundation/DebugLog.h"

namespace mp_test {

// Diverts the debug log into a string in memory for as long as the object lives. The constructor
// installs the stream for the whole process, so only one capture can be in use at a time. Writers
// reach the text through Buffer under its mutex, and readers search a copy taken under the same
// mutex.
class LockedLogCapture {
public:
    LockedLogCapture()
    {
        SetDebugLogPath("");   // lines are written, no file opens
        SetConsoleEchoStream(&m_stream);
        SetConsoleDebugEcho(true);
    }
    ~LockedLogCapture()
    {
        // Echoing stops before the stream is withdrawn, and both happen before the members are
        // destroyed.
        SetConsoleDebugEcho(false);
        SetConsoleEchoStream(nullptr);
        SetDebugLogPath(static_cast<const char*>(nullptr));
    }
    LockedLogCapture(const LockedLogCapture&) = delete;
    LockedLogCapture& operator=(const LockedLogCapture&) = delete;

    std::string Text() const { return m_buffer.Text(); }
    bool Has(const std::string& text) const { return Text().find(text) != std::string::npos; }
    size_t Count(const std::string& text) const
    {
        const std::string all = Text();
        size_t n = 0;
        // Steps on by one character, so overlapping matches count: "aa" is found twice in "aaa".
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }

private:
    class Buffer : public std::streambuf {
    public:
        std::string Text() const
        {
            std::lock_guard lock(m_mutex);
            return m_text;
        }

    protected:
        // The buffer has no put area, so single characters arrive here and longer runs in xsputn.
        int_type overflow(int_type c) override
        {
            if (c != traits_type::eof()) {
                std::lock_guard lock(m_mutex);
                m_text.push_back(static_cast<char>(c));
            }
            return c;
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override
        {
            std::lock_guard lock(m_mutex);
            m_text.append(s, static_cast<size_t>(n));
            return n;
        }

    private:
        mutable std::mutex m_mutex;
        std::string m_text;
    };
    Buffer m_buffer;
    std::ostream m_stream{&m_buffer};
};

} // namespace mp_test
