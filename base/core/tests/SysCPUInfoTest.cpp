#include "base/core/SysCPUInfo.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"

namespace
{

TEST(SysCPUInfoTest, NamesFollowVendorAndFeatures)
{
    EXPECT_STREQ(SysCPUName(SYS_CPU_VENDOR_INTEL, 0, 1), "Pentium II");
    EXPECT_STREQ(SysCPUName(SYS_CPU_VENDOR_INTEL, SYS_CPU_FEATURE_SSE, 1), "Pentium III");
    EXPECT_STREQ(SysCPUName(SYS_CPU_VENDOR_INTEL, SYS_CPU_FEATURE_SSE | SYS_CPU_FEATURE_SSE2, 1), "Pentium IV");
    EXPECT_STREQ(SysCPUName(SYS_CPU_VENDOR_AMD, 0, 4), "Athlon");
    EXPECT_STREQ(SysCPUName(SYS_CPU_VENDOR_AMD, SYS_CPU_FEATURE_SSE, 1), "AthlonXP");
    EXPECT_STREQ(SysCPUName(SYS_CPU_VENDOR_AMD, SYS_CPU_FEATURE_SSE, 2), "AthlonMP");
    EXPECT_STREQ(SysCPUName(SYS_CPU_VENDOR_CYRIX, 0, 1), "Cyrix");
    EXPECT_STREQ(SysCPUName(SYS_CPU_VENDOR_CENTAUR, 0, 1), "WinChip");
    EXPECT_STREQ(SysCPUName(0, 0, 1), "Unknown");
}

TEST(SysCPUInfoTest, IdentificationFillsTheRecord)
{
    SysCPUInfo info;
    SysGetCPUInfo(&info);
    EXPECT_GE(info.Processors, 1);
    EXPECT_EQ(info.VendorString[12], '\0');
    // Every x86-64 processor has SSE and SSE2; SSE also sets the MMX-extension bit.
    EXPECT_NE(info.Features & SYS_CPU_FEATURE_SSE, 0u);
    EXPECT_NE(info.Features & SYS_CPU_FEATURE_SSE2, 0u);
    EXPECT_NE(info.Features & SYS_CPU_FEATURE_MMXEXT, 0u);
    EXPECT_EQ(info.ClockHz, 0u);
}

// The clock is the machine's, whichever clock the run goes by: the virtual clock, which moves
// 100 us a read, measures the same processor as the real one (within a tenth: the rounds are
// timed by the system's clock while other work may share the processor).
TEST(SysCPUInfoTest, TheVirtualClockMeasuresTheSameProcessor)
{
    const uint64_t real = SysMeasureCPUClock();
    ASSERT_GT(real, 100000000u) << "a processor of at least 100 MHz";
    PlatformUseVirtualClock(100000);
    const uint64_t onVirtual = SysMeasureCPUClock();
    PlatformUseRealClock();
    EXPECT_GT(onVirtual, real - real / 10) << real << " Hz on the real clock";
    EXPECT_LT(onVirtual, real + real / 10) << real << " Hz on the real clock";
}

}  // namespace
