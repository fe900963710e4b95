// Reference counting and the per-frame autorelease pool.
#include "engine/Ref.h"

#include <algorithm>
#include <cstdio>

#include "engine/Scheduler.h"

namespace eng
{

// Counts references and deletes an object when release brings its count to 0; autorelease puts off
// one release until the pool is cleared, and the destructor takes a scheduled object out of the
// Scheduler.
Ref::~Ref()
{
    if (m_inScheduler)
        Scheduler::getInstance()->unscheduleAllForTarget(this);
}

void Ref::retain()
{
    ++m_refCount;
}

void Ref::release()
{
    if (m_refCount == 0)
    {
        std::fprintf(stderr, "engine: release() of an object with no references ignored\n");
        return;
    }
    if (--m_refCount == 0)
        delete this;
}

Ref* Ref::autorelease()
{
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

AutoreleasePool* AutoreleasePool::getInstance()
{
    static AutoreleasePool pool;
    return &pool;
}

void AutoreleasePool::addObject(Ref* object)
{
    if (object)
        m_objects.push_back(object);
}

void AutoreleasePool::clear()
{
    // Swapping empties the pool first, so an object autoreleased by a destructor during the loop
    // waits in m_objects for the next clear and does not disturb the iteration.
    std::vector<Ref*> pending;
    pending.swap(m_objects);
    for (Ref* obj : pending)
        obj->release();
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

size_t AutoreleasePool::countOf(const Ref* object) const
{
    return (size_t)std::count(m_objects.begin(), m_objects.end(), object);
}

} // namespace eng
