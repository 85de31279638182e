// Identification and clock speed of the processor, read by the render options.
#pragma once

#include <cstdint>

enum
{
    SYS_CPU_FEATURE_MMXEXT = 1u << 22,
    SYS_CPU_FEATURE_SSE = 1u << 25,
    SYS_CPU_FEATURE_SSE2 = 1u << 26,
    SYS_CPU_FEATURE_3DNOW = 1u << 31,

    SYS_CPU_VENDOR_INTEL = 1,
    SYS_CPU_VENDOR_AMD = 2,
    SYS_CPU_VENDOR_CYRIX = 4,
    SYS_CPU_VENDOR_CENTAUR = 8,
};

struct SysCPUInfo
{
    uint64_t ClockHz;
    uint32_t Features;
    int Processors;
    uint8_t Family;
    uint8_t Model;
    uint8_t Stepping;
    uint8_t Vendor;
    char VendorString[13];
    char Name[21];
    int Measured;
};

// Fills the record from the processor's identification (the clock is left alone).
void SysGetCPUInfo(SysCPUInfo *info);
// The processor clock in Hz; the first call identifies the processor and measures it.
uint64_t SysGetCPUSpeed();
// Measures the processor clock in Hz against the system's real clock, whichever
// clock the run goes by (about a second); 0 when a counter does not move.
uint64_t SysMeasureCPUClock();
const SysCPUInfo *SysGetCPUInfoRecord();
// The marketing name for a vendor and feature set ("Pentium III", "AthlonXP", ...).
const char *SysCPUName(int vendor, uint32_t features, int processors);
