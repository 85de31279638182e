/*
 * Tracks the owning thread and a nesting count around a mutex that is locked only at the outermost
 * acquire. A thread that finds its own id in Owner just counts up; another thread goes to the
 * mutex. Owner is compared before the mutex is held, so it is read and written atomically, while
 * try, acquire and release touch Recursion only as the owner.
 */
#include "net/lib/NetLock.h"

#include "platform/Thread.h"

#include <atomic>

static NetLock gGlobalLock;
static NetLock gServiceLock;

static NetLock *Resolve(NetLock *lock)
{
    return lock != nullptr ? lock : &gGlobalLock;
}

static uint64_t SelfId()
{
    // Thread ids are never 0 on the platform; 0 marks a free lock.
    return (uint64_t)PlatformCurrentThreadId() + 1;
}

static uint64_t LoadOwner(NetLock *lock)
{
    return __atomic_load_n(&lock->Owner, __ATOMIC_ACQUIRE);
}

void NetLockInit(NetLock *lock)
{
    lock = Resolve(lock);
    __atomic_store_n(&lock->Owner, 0, __ATOMIC_RELEASE);
    lock->Recursion = 0;
}

void NetLockDelete(NetLock *lock)
{
    lock = Resolve(lock);
    __atomic_store_n(&lock->Owner, 0, __ATOMIC_RELEASE);
    lock->Recursion = 0;
}

int NetLockTry(NetLock *lock)
{
    lock = Resolve(lock);
    if (LoadOwner(lock) == SelfId())
    {
        lock->Recursion++;
        return 1;
    }
    if (!lock->Mutex.try_lock()) return 0;
    __atomic_store_n(&lock->Owner, SelfId(), __ATOMIC_RELEASE);
    lock->Recursion = 1;
    return 1;
}

void NetLockAcquire(NetLock *lock)
{
    lock = Resolve(lock);
    if (LoadOwner(lock) == SelfId())
    {
        lock->Recursion++;
        return;
    }
    lock->Mutex.lock();
    __atomic_store_n(&lock->Owner, SelfId(), __ATOMIC_RELEASE);
    lock->Recursion = 1;
}

void NetLockRelease(NetLock *lock)
{
    lock = Resolve(lock);
    if (LoadOwner(lock) != SelfId()) return;  // not the owner: nothing to release
    // Taken three times, the count runs 3, 2, 1, and the third release unlocks.
    if (lock->Recursion >= 2)
    {
        lock->Recursion--;
        return;
    }
    lock->Recursion = 0;
    // Owner is cleared before the unlock; afterwards, this store could wipe the id a new owner had
    // just written.
    __atomic_store_n(&lock->Owner, 0, __ATOMIC_RELEASE);
    lock->Mutex.unlock();
}

NetLock *NetGlobalLock()
{
    return &gGlobalLock;
}

NetLock *NetServiceLock()
{
    return &gServiceLock;
}
