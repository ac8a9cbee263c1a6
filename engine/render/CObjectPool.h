// Pools of fixed-size chunks for objects made and dropped every tick (draw-manager nodes and their
// subclasses): objects stay constructed and are handed out again instead of being freed.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "engine/foundation/RecursiveLock.h"

// One chunk: capacity objects, each told its slot and the chunk's number when the chunk is made.
template <class T>
class CObjectPoolChunk {
public:
    CObjectPoolChunk(int32_t number, int32_t capacity) : m_number(number), m_capacity(capacity), m_free(capacity) {}

    bool Allocate()
    {
        m_objects.reset(new (std::nothrow) T[static_cast<size_t>(m_capacity)]);
        m_inUse.reset(new (std::nothrow) uint8_t[static_cast<size_t>(m_capacity)]());
        if (!m_objects || !m_inUse) return false;
        for (int32_t i = 0; i < m_capacity; ++i) m_objects[i].SetPoolSlot(i, m_number);
        return true;
    }
    int32_t GetNumber() const { return m_number; }
    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetFreeCount() const { return m_free; }

    // The first free slot's object, reset and marked in use; null when the chunk is full.
    T* Take()
    {
        RecursiveLockGuard guard(&m_lock);
        if (m_free <= 0) return nullptr;
        for (int32_t i = 0; i < m_capacity; ++i) {
            if (m_inUse[i]) continue;
            m_inUse[i] = 1;
            --m_free;
            m_objects[i].Reset();
            return &m_objects[i];
        }
        return nullptr;
    }
    // Frees the object's slot when the object lives in this chunk and is in use there.
    bool GiveBack(T* object)
    {
        const int32_t slot = object->GetPoolSlotIndex();
        if (object->GetPoolChunkNumber() != m_number || slot < 0 || slot >= m_capacity) return false;
        RecursiveLockGuard guard(&m_lock);
        if (&m_objects[slot] != object || !m_inUse[slot]) return false;
        m_inUse[slot] = 0;
        ++m_free;
        return true;
    }

private:
    int32_t m_number;
    int32_t m_capacity;
    int32_t m_free;
    std::unique_ptr<T[]> m_objects;
    std::unique_ptr<uint8_t[]> m_inUse;
    RecursiveLock m_lock;
};

// Chunks are only added while the pool lives; ReleaseAllChunks frees them all (at shut-down,
// when no object of the pool is held any more).
template <class T>
class CObjectPool {
public:
    static constexpr int32_t kChunkCapacity = 100;

    explicit CObjectPool(int32_t capacity = kChunkCapacity) : m_capacity(capacity > 0 ? capacity : kChunkCapacity)
    {
        AddChunk();
    }
    ~CObjectPool() { ReleaseAllChunks(); }

    // An object from the first chunk with a free slot, a new chunk when all are full; null when
    // no chunk can be made.
    T* Take()
    {
        RecursiveLockGuard guard(&m_lock);
        for (auto& chunk : m_chunks)
            if (chunk->GetFreeCount() > 0)
                if (T* object = chunk->Take()) return object;
        CObjectPoolChunk<T>* chunk = AddChunk();
        return chunk ? chunk->Take() : nullptr;
    }
    // Gives the object's slot back; false for an object that is not in use in this pool.
    bool GiveBack(T* object)
    {
        if (!object) return false;
        RecursiveLockGuard guard(&m_lock);
        const int32_t number = object->GetPoolChunkNumber();
        // Chunk n is the n-th in the list; the chunk checks the rest.
        if (number < 1 || static_cast<size_t>(number) > m_chunks.size()) return false;
        return m_chunks[static_cast<size_t>(number) - 1]->GiveBack(object);
    }
    void ReleaseAllChunks()
    {
        RecursiveLockGuard guard(&m_lock);
        m_chunks.clear();
        m_nextNumber = 1;
    }
    size_t GetChunkCount()
    {
        RecursiveLockGuard guard(&m_lock);
        return m_chunks.size();
    }
    // Objects handed out and not given back.
    size_t GetInUseCount()
    {
        RecursiveLockGuard guard(&m_lock);
        size_t n = 0;
        for (auto& chunk : m_chunks) n += static_cast<size_t>(chunk->GetCapacity() - chunk->GetFreeCount());
        return n;
    }

private:
    CObjectPoolChunk<T>* AddChunk()
    {
        std::unique_ptr<CObjectPoolChunk<T>> chunk(new (std::nothrow) CObjectPoolChunk<T>(m_nextNumber, m_capacity));
        if (!chunk || !chunk->Allocate()) return nullptr;
        ++m_nextNumber;
        m_chunks.push_back(std::move(chunk));
        return m_chunks.back().get();
    }

    int32_t m_capacity;   // objects per chunk
    std::vector<std::unique_ptr<CObjectPoolChunk<T>>> m_chunks;
    int32_t m_nextNumber = 1;
    RecursiveLock m_lock;
};
