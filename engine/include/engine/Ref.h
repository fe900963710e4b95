// Reference counting for every engine object, the per-frame autorelease pool and a small
// RAII holder for owners.
//
// Ownership: `new` gives a count of 1 owned by the caller. Static `create` factories call
// autorelease(), so a created object dies at the end of the frame unless something
// retains it (addChild, runAction and the caches retain). release() at 0 deletes.
// The pool is drained once per frame by the Director after drawing, and by
// AutoreleasePool::clear() in tests. An object autoreleased N times is released N times.
// Misuse (release below zero) is reported on stderr and ignored rather than crashing.
// Engine objects belong to the main thread; the HTTP worker must never touch them.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace eng
{

class Ref
{
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    // Hands one reference to the pool; returns this for chaining.
    Ref* autorelease();
    unsigned getReferenceCount() const { return m_refCount; }

protected:
    Ref() = default;

private:
    friend class Scheduler;
    unsigned m_refCount = 1;
    bool m_inScheduler = false; // the scheduler holds callbacks for this object
};

class AutoreleasePool
{
public:
    static AutoreleasePool* getInstance();
    void addObject(Ref* object);
    // Releases every pending object once; objects autoreleased during the drain wait
    // for the next drain.
    void clear();
    bool contains(const Ref* object) const;
    // How many releases of object the next drain will make.
    size_t countOf(const Ref* object) const;
    size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
};

// Holds one reference for as long as it lives (members of owners, test locals).
template <class T> class RefPtr
{
public:
    RefPtr() = default;
    RefPtr(T* p) : m_p(p)
    {
        if (m_p)
            m_p->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.m_p) {}
    RefPtr(RefPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ~RefPtr()
    {
        if (m_p)
            m_p->release();
    }
    RefPtr& operator=(RefPtr o)
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    void reset(T* p = nullptr) { RefPtr(p).swap(*this); }
    void swap(RefPtr& o) { std::swap(m_p, o.m_p); }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// Autoreleases a freshly constructed object, or deletes it when its init failed.
// The shape every `create` factory takes: auto* obj = new T; return autoreleaseIfInit(obj, obj->init(...)).
template <class T> T* autoreleaseIfInit(T* obj, bool ok)
{
    if (!obj)
        return nullptr;
    if (!ok)
    {
        delete obj;
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

} // namespace eng
