#include <gtest/gtest.h>

#include <vector>

#include "base/bRandom.h"
#include "shell/FrameClock.h"
#include "shell/InstanceCheck.h"
#include "shell/JoylogConfig.h"
#include "shell/Startup.h"

namespace
{
TEST(StartupTest, LowestPerformanceSwitchOnlyAsTheExactFirstArgument)
{
    struct Case
    {
        std::vector<const char *> args;
        bool on;
    };
    const Case cases[] = {
        {{"vexorun", "/s"}, true},
        {{"vexorun", "/s", "more"}, true},
        {{"vexorun"}, false},
        {{"vexorun", "/S"}, false},
        {{"vexorun", "-s"}, false},
        {{"vexorun", "/s "}, false},
        {{"vexorun", "/sx"}, false},
        {{"vexorun", "x", "/s"}, false},
    };
    for (const Case &c : cases)
    {
        std::vector<char *> argv;
        for (const char *a : c.args) argv.push_back(const_cast<char *>(a));
        argv.push_back(nullptr);
        EXPECT_EQ(IsLowestPerformanceSwitch((int)c.args.size(), argv.data()), c.on)
            << (c.args.size() > 1 ? c.args[1] : "(none)");
    }
}

TEST(StartupTest, ConfigurationRecordStartValues)
{
    EXPECT_EQ(kDefaultJoylogConfig.BootToRace, 0);
    EXPECT_EQ(kDefaultJoylogConfig.BootRaceEventId, -1);
    EXPECT_EQ(kDefaultJoylogConfig.GarageSetting1, 22);
    EXPECT_EQ(kDefaultJoylogConfig.GarageSetting2, 22);
    EXPECT_EQ(kDefaultJoylogConfig.DevValue17, 7);
    EXPECT_EQ(kDefaultJoylogConfig.AudioEnabled, 1);
    EXPECT_EQ(kDefaultJoylogConfig.ShopDevValue, 0);
}

TEST(StartupTest, RandomSeedIsTheTickerPlusTheOffsetWithoutAJoylog)
{
    const uint32_t before = bGetTicker();
    InitRandomSeed();
    const uint32_t after = bGetTicker();
    const uint32_t ticker = GetStartupRandomSeed() - RANDOM_SEED_OFFSET;
    EXPECT_GE((int32_t)(ticker - before), 0);  // the ticker wraps; compare differences
    EXPECT_GE((int32_t)(after - ticker), 0);
}

TEST(StartupTest, OwnProcessIsFoundByNameInAnyCase)
{
    // The test program itself is running under this name.
    EXPECT_GE(CountProcessesNamed("shell_tests"), 1);
    EXPECT_GE(CountProcessesNamed("SHELL_TESTS.EXE"), 1);
    EXPECT_EQ(CountProcessesNamed("no-such-program-here"), 0);
    EXPECT_FALSE(IsAnotherInstanceRunning("no-such-program-here", 1));
}
}  // namespace
