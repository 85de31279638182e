// The core library's re-entrant lock: a word followed by the platform's
// critical section. The memory pools, bFile and the core file system lock with it.
#pragma once

#include "platform/Thread.h"

struct SysCriticalSection
{
    int Word;
    PlatformCriticalSection Section;

    // Construction zeroes the record; SysCriticalSection::Init makes it usable.
    SysCriticalSection();

    void Init();
    void Delete();
    // Defined here so that the lock calls of the memory pools reach the
    // platform's lock directly.
    void Enter() { PlatformCriticalSectionEnter(&Section); }
    void Leave() { PlatformCriticalSectionLeave(&Section); }
};

// A lock that is ready once constructed, for a lock kept as a function-local
// static: constructed at its first use, so it also serves code that runs
// during static initialisation.
struct SysReadyCriticalSection : SysCriticalSection
{
    SysReadyCriticalSection() { Init(); }
};

// Free-function forms of the same four calls.
void SysInitCriticalSection(SysCriticalSection *cs);
void SysDeleteCriticalSection(SysCriticalSection *cs);
void SysEnterCriticalSection(SysCriticalSection *cs);
void SysLeaveCriticalSection(SysCriticalSection *cs);

// Holds a critical section for the lifetime of a scope.
struct SysCriticalSectionLock
{
    explicit SysCriticalSectionLock(SysCriticalSection *cs) : Cs(cs) { Cs->Enter(); }
    ~SysCriticalSectionLock() { Cs->Leave(); }
    SysCriticalSectionLock(const SysCriticalSectionLock &) = delete;
    SysCriticalSectionLock &operator=(const SysCriticalSectionLock &) = delete;

    SysCriticalSection *Cs;
};
