/*
 * Forwards the free-function lock calls to the methods of SysCriticalSection, which wrap the
 * platform's lock. A plain section needs Init before its first Enter, and Delete after its last
 * Leave.
 */
#include "base/core/SysCriticalSection.h"

#include <cstring>

SysCriticalSection::SysCriticalSection()
{
    Word = 0;
    std::memset(&Section, 0, sizeof(Section));
}

void SysCriticalSection::Init()
{
    PlatformCriticalSectionInit(&Section);
}

void SysCriticalSection::Delete()
{
    PlatformCriticalSectionDelete(&Section);
}

void SysInitCriticalSection(SysCriticalSection *cs)
{
    cs->Init();
}

void SysDeleteCriticalSection(SysCriticalSection *cs)
{
    cs->Delete();
}

void SysEnterCriticalSection(SysCriticalSection *cs)
{
    cs->Enter();
}

void SysLeaveCriticalSection(SysCriticalSection *cs)
{
    cs->Leave();
}
