#include "base/bBreak.h"

#include <gtest/gtest.h>

// A programming error ends the process with the message and the break's own
// exit code: no signal, so no core dump.
TEST(bBreakDeathTest, DefaultHandlerEndsWithTheMessageAndItsExitCode)
{
    EXPECT_EXIT(bBreak("a block marker is damaged"), testing::ExitedWithCode(B_BREAK_EXIT_CODE),
                "bBreak: a block marker is damaged");
    EXPECT_EXIT(bBreak(), testing::ExitedWithCode(B_BREAK_EXIT_CODE), "bBreak: bBreak");
}

static int gHandled;
static void CountBreak(const char *)
{
    gHandled++;
}

TEST(bBreak, InstalledHandlerReturnsAndTheDefaultComesBack)
{
    gHandled = 0;
    int before = bGetBreakCount();
    bBreakHandler old = bSetBreakHandler(CountBreak);
    bBreak("counted");
    EXPECT_EQ(gHandled, 1);
    EXPECT_EQ(bGetBreakCount(), before + 1);
    EXPECT_EQ(bSetBreakHandler(old), CountBreak);
}
