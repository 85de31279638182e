#include <gtest/gtest.h>

#include "platform/Process.h"

namespace
{
TEST(ProcessTest, ProgramNamesCompareWithoutCaseAndExe)
{
    struct Case
    {
        const char *a;
        const char *b;
        bool same;
    };
    const Case cases[] = {
        {"vexorun", "vexorun.exe", true},   {"VEXORUN.EXE", "vexorun", true}, {"VexoRun", "vexorun", true},
        {"vexorun.EXE", "vexorun.exe", true}, {"vexorun2", "vexorun.exe", false}, {"vexoru", "vexorun", false},
        {".exe", ".exe", true},              {"vexorun.ex", "vexorun", false}, {"", "vexorun", false},
    };
    for (const Case &c : cases) EXPECT_EQ(PlatformIsSameProgramName(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_FALSE(PlatformIsSameProgramName(nullptr, "vexorun"));
}

void Collect(const char *name, void *user)
{
    int *found = (int *)user;
    if (PlatformIsSameProgramName(name, "platform_tests")) (*found)++;
}

TEST(ProcessTest, ProcessListHoldsThisProgram)
{
    int found = 0;
    ASSERT_TRUE(PlatformEnumerateProcesses(Collect, &found));
    EXPECT_GE(found, 1);
}
}  // namespace
