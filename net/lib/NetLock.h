#pragma once
// The network library's re-entrant lock. The owner thread may take it again
// and must release it as often; a try by another thread while it is held
// fails at once. A null lock everywhere means the library's global lock.
#include <cstdint>
#include <mutex>

struct NetLock
{
    uint64_t Owner;      // platform thread id, 0 when free
    int32_t Recursion;
    std::recursive_mutex Mutex;
};

void NetLockInit(NetLock *lock);
void NetLockDelete(NetLock *lock);
// 1 when the lock is now held by the caller, 0 when another thread holds it.
int NetLockTry(NetLock *lock);
void NetLockAcquire(NetLock *lock);
void NetLockRelease(NetLock *lock);

// The library's global lock (guards the socket lists) and the idle thread's
// service lock.
NetLock *NetGlobalLock();
NetLock *NetServiceLock();
