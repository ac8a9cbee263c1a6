// SmartPtr<T>: the shared-ownership handle of processes, with its separate reference counter.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

// The counter behind a handle. Handles of one object share one counter; the object is deleted
// (through its virtual destructor) with the counter when the last handle goes. Making two
// handles from the same raw pointer makes two counters: always copy a handle instead.
template <class T>
class IRefCount {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual T* GetPtr() const = 0;
    virtual void Destroy() = 0;          // deletes the object, then the counter
    virtual ~IRefCount() = default;
};

// Counting shared by every counter. The count is atomic: handles are copied and dropped on the
// main thread and on the threads that hand processes to it.
template <class T>
class IRefCountImpl : public IRefCount<T> {
public:
    void AddRef() override { m_count.fetch_add(1, std::memory_order_relaxed); }
    void Release() override
    {
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) - 1 < 1) this->Destroy();
    }
    int32_t GetCount() const { return m_count.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_count{0};
};

template <class T>
class RefCounter final : public IRefCountImpl<T> {
public:
    explicit RefCounter(T* object) : m_object(object) {}
    T* GetPtr() const override { return m_object; }
    void Destroy() override
    {
        T* object = m_object;
        m_object = nullptr;
        delete object;
        delete this;
    }

private:
    T* m_object;
};

template <class T>
class SmartPtr {
public:
    SmartPtr() = default;
    // Takes ownership of a new object (count 1); null gives an empty handle. A handle holds the
    // static type: wrap a derived process as SmartPtr<CProcess>(new CWaitProcess(100)).
    explicit SmartPtr(T* object) { Assign(object); }
    SmartPtr(const SmartPtr& other) : m_counter(other.m_counter)
    {
        if (m_counter) m_counter->AddRef();
    }
    SmartPtr(SmartPtr&& other) noexcept : m_counter(std::exchange(other.m_counter, nullptr)) {}
    ~SmartPtr() { Reset(); }

    SmartPtr& operator=(const SmartPtr& other)
    {
        IRefCount<T>* old = m_counter;
        m_counter = other.m_counter;
        if (m_counter) m_counter->AddRef();     // add the new reference before dropping the old
        if (old) old->Release();
        return *this;
    }
    SmartPtr& operator=(SmartPtr&& other) noexcept
    {
        if (this != &other) {
            IRefCount<T>* old = m_counter;
            m_counter = std::exchange(other.m_counter, nullptr);
            if (old) old->Release();
        }
        return *this;
    }

    // Drops this handle's reference; with an object, takes ownership of it instead.
    void Reset(T* object = nullptr)
    {
        IRefCount<T>* old = std::exchange(m_counter, nullptr);
        if (object) Assign(object);
        if (old) old->Release();
    }

    T* Get() const { return m_counter ? m_counter->GetPtr() : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const SmartPtr& other) const { return Get() == other.Get(); }
    int32_t GetRefCount() const
    {
        return m_counter ? static_cast<IRefCountImpl<T>*>(m_counter)->GetCount() : 0;
    }

private:
    void Assign(T* object)
    {
        if (object == nullptr) return;
        m_counter = new RefCounter<T>(object);
        m_counter->AddRef();
    }

    IRefCount<T>* m_counter = nullptr;
};
