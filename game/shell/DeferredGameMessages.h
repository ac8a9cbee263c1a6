// The two lists of game-message records that wait for a part of the game that does not exist
// yet (map-icon records before the map-icon manager): appended by the dispatcher, swapped and
// drained once a frame.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <mutex>
#include <vector>

// Records are owned heap copies (AllocateGameMessage) with their sizes. Append and the swap
// run under the lists' lock; the drain hands each record of the swapped-out list to its
// handler outside the lock, so a handler may defer a record again (it lands in the other list
// and waits for the next drain).
class DeferredGameMessages {
public:
    struct Record {
        uint8_t* bytes;
        size_t size;
    };

    DeferredGameMessages() = default;
    DeferredGameMessages(const DeferredGameMessages&) = delete;
    DeferredGameMessages& operator=(const DeferredGameMessages&) = delete;
    ~DeferredGameMessages() { Clear(); }

    void Append(uint8_t* bytes, size_t size)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lists[m_current].push_back(Record{bytes, size});
    }

    size_t Count()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lists[0].size() + m_lists[1].size();
    }

    // Swaps the current list under the lock, then calls handler(record) for each record of the
    // list that was current, in order of arrival. The handler owns the record afterwards.
    template <typename Handler>
    size_t Drain(Handler&& handler)
    {
        std::vector<Record> taken;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            const int drained = m_current;
            m_current ^= 1;
            taken.swap(m_lists[drained]);
        }
        for (const Record& r : taken) handler(r);
        return taken.size();
    }

    // Frees every waiting record (a new campaign, or the controller's end).
    void Clear();

private:
    std::mutex m_lock;
    std::vector<Record> m_lists[2];
    int m_current = 0;
};

inline void DeferredGameMessages::Clear()
{
    std::vector<Record> all;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& list : m_lists) {
            all.insert(all.end(), list.begin(), list.end());
            list.clear();
        }
    }
    // Same allocator as AllocateGameMessage (malloc), kept header-only so the campaign library
    // does not depend on the shell's objects.
    for (const Record& r : all) std::free(r.bytes);
}
