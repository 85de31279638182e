/*
 * Identifies the processor through the CPUID instruction and finds its clock speed, keeping both
 * in the static record sCPUInfo. SysGetCPUSpeed drives the work: it fills the record, reads the
 * speed from the platform settings, and measures it only when that gives nothing.
 * SysGetCPUInfoRecord returns the same record, which stays zeroed until SysGetCPUSpeed has
 * succeeded.
 */
#include "base/core/SysCPUInfo.h"

#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/Thread.h"

#include <cpuid.h>
#include <x86intrin.h>

#include <cstdlib>
#include <cstring>

static SysCPUInfo sCPUInfo;

const char *SysCPUName(int vendor, uint32_t features, int processors)
{
    switch (vendor)
    {
    case SYS_CPU_VENDOR_INTEL:
        if ((features & SYS_CPU_FEATURE_SSE) == 0)
        {
            return "Pentium II";
        }
        return (features & SYS_CPU_FEATURE_SSE2) != 0 ? "Pentium IV" : "Pentium III";
    case SYS_CPU_VENDOR_AMD:
        if ((features & SYS_CPU_FEATURE_SSE) == 0)
        {
            return "Athlon";
        }
        return processors < 2 ? "AthlonXP" : "AthlonMP";
    case SYS_CPU_VENDOR_CYRIX:
        return "Cyrix";
    case SYS_CPU_VENDOR_CENTAUR:
        return "WinChip";
    default:
        return "Unknown";
    }
}

void SysGetCPUInfo(SysCPUInfo *info)
{
    // Clears the whole record, ClockHz and Measured included, so the clock has to be stored after
    // this call.
    std::memset(info, 0, sizeof(*info));
    info->Processors = PlatformProcessorCount();

    unsigned a, b, c, d;
    if (__get_cpuid(0, &a, &b, &c, &d) == 0)
    {
        return;
    }
    // The vendor text comes in the register order EBX, EDX, ECX: "Genu", "ineI", "ntel".
    std::memcpy(info->VendorString + 0, &b, 4);
    std::memcpy(info->VendorString + 4, &d, 4);
    std::memcpy(info->VendorString + 8, &c, 4);
    info->VendorString[12] = '\0';
    if (std::strcmp(info->VendorString, "GenuineIntel") == 0)
        info->Vendor = SYS_CPU_VENDOR_INTEL;
    else if (std::strcmp(info->VendorString, "AuthenticAMD") == 0)
        info->Vendor = SYS_CPU_VENDOR_AMD;
    else if (std::strcmp(info->VendorString, "CyrixInstead") == 0)
        info->Vendor = SYS_CPU_VENDOR_CYRIX;
    else if (std::strcmp(info->VendorString, "CentaurHauls") == 0)
        info->Vendor = SYS_CPU_VENDOR_CENTAUR;

    // Here a still holds the highest basic leaf, as returned by leaf 0.
    if (a >= 1 && __get_cpuid(1, &a, &b, &c, &d) != 0)
    {
        // Only the base fields are taken: a signature of 0x6B1 gives family 6, model 11, stepping
        // 1.
        info->Family = uint8_t((a >> 8) & 15);
        info->Model = uint8_t((a >> 4) & 15);
        info->Stepping = uint8_t(a & 15);
        // The feature constants sit at the bit positions of EDX, so masking is enough and no
        // translation is needed.
        info->Features |= d & (SYS_CPU_FEATURE_SSE | SYS_CPU_FEATURE_SSE2);
        // SSE brings the extended MMX instructions with it, so that feature is derived here; AMD
        // processors can also report it by itself in the extended leaf below.
        if ((d & SYS_CPU_FEATURE_SSE) != 0)
        {
            info->Features |= SYS_CPU_FEATURE_MMXEXT;
        }
    }
    unsigned maxExtended = __get_cpuid_max(0x80000000u, nullptr);
    if (maxExtended >= 0x80000001u && info->Vendor == SYS_CPU_VENDOR_AMD &&
        __get_cpuid(0x80000001u, &a, &b, &c, &d) != 0)
    {
        info->Features |= d & (SYS_CPU_FEATURE_3DNOW | SYS_CPU_FEATURE_MMXEXT);
    }
}

// Busy-waits until the system's counter moves; false when it seems stuck.
static bool WaitCounterChange(uint64_t *value)
{
    uint64_t start = PlatformReadRealCounter();
    for (int i = 0; i < 1000000; ++i)
    {
        uint64_t now = PlatformReadRealCounter();
        if (now != start)
        {
            *value = now;
            return true;
        }
    }
    return false;
}

// Counts time-stamp cycles over one fifth of a second of the system's own
// clock (not the game's, which on the virtual clock moves a fixed step a read
// and would make the same machine measure slow), five rounds with the first
// discarded; the second smallest result (filtering one disturbed round).
uint64_t SysMeasureCPUClock()
{
    uint64_t frequency = PlatformCounterFrequency();
    uint64_t results[4];
    int count = 0;
    for (int round = 0; round < 5; ++round)
    {
        uint64_t start;
        // Starting right after a counter change keeps a partly elapsed tick out of the interval.
        if (!WaitCounterChange(&start))
        {
            return 0;
        }
        uint64_t tscStart = __rdtsc();
        uint64_t now = start;
        int unchanged = 0;
        uint64_t last = now;
        while (now - start < frequency / 5)
        {
            now = PlatformReadRealCounter();
            if (now == last)
            {
                // A million equal reads in a row count as a stopped counter, which would otherwise
                // keep this loop running for ever.
                if (++unchanged >= 1000000)
                {
                    return 0;
                }
            }
            else
            {
                unchanged = 0;
                last = now;
            }
        }
        uint64_t cycles = __rdtsc() - tscStart;
        if (round > 0)
        {
            results[count++] = cycles;
        }
    }
    for (int i = 1; i < count; ++i)
    {
        for (int j = i; j > 0 && results[j] < results[j - 1]; --j)
        {
            uint64_t t = results[j];
            results[j] = results[j - 1];
            results[j - 1] = t;
        }
    }
    // Each round covers a fifth of a second, so 600,000,000 cycles become 3,000,000,000 Hz.
    return (count > 1 ? results[1] : results[0]) * 5;
}

uint64_t SysGetCPUSpeed()
{
    if (sCPUInfo.Measured)
    {
        return sCPUInfo.ClockHz;
    }
    SysGetCPUInfo(&sCPUInfo);
    uint64_t clock = 0;
    char text[32];
    if (PlatformSettingsRead(PLATFORM_SETTINGS_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "~MHz",
                             text, sizeof(text)))
    {
        // The setting is in MHz: "2400" becomes 2,400,000,000. Text that is not a number gives 0
        // and leads to the measurement.
        clock = uint64_t(std::strtoull(text, nullptr, 10)) * 1000000ull;
    }
    if (clock == 0)
    {
        clock = SysMeasureCPUClock();
    }
    if (clock == 0)
    {
        // Wiping the record leaves Measured at 0, so the next call tries again.
        std::memset(&sCPUInfo, 0, sizeof(sCPUInfo));
        return 0;
    }
    sCPUInfo.ClockHz = clock;
    // The last byte of Name is never written and stays zero from the clearing, which terminates a
    // cut name.
    std::strncpy(sCPUInfo.Name, SysCPUName(sCPUInfo.Vendor, sCPUInfo.Features, sCPUInfo.Processors),
                 sizeof(sCPUInfo.Name) - 1);
    sCPUInfo.Measured = 1;
    return clock;
}

const SysCPUInfo *SysGetCPUInfoRecord()
{
    return &sCPUInfo;
}
