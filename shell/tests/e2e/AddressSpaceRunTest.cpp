// The built program on the GL device under an address-space limit (ulimit -v):
// with room for an OpenGL context it fits its memory pools' range and heaps to
// the limit and runs; with too little it says how much is free and how much a
// context needs, and stops with exit code 2, as for any device that cannot be
// made, instead of ending on a signal inside the driver.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/tests/e2e/ProgramRunTest.h"

namespace
{
class AddressSpaceRunTest : public ProgramRunTest
{
  protected:
    void SetUp() override { PrepareRun("addressspace"); }

    // A script that limits the address space to kib KiB and runs the program in its place.
    std::string LimitedProgram(unsigned kib)
    {
        const std::string path = Runner.Base + "/limited-" + std::to_string(kib) + ".sh";
        FILE *f = std::fopen(path.c_str(), "w");
        if (f == nullptr) return "";
        std::fprintf(f, "#!/bin/sh\nulimit -v %u || exit 90\nexec '%s'\n", kib, VX_PROGRAM_PATH);
        std::fclose(f);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
};

TEST_F(AddressSpaceRunTest, UnderALimitTheRunFitsOrSaysWhyTheDeviceCannotBeMade)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs far more address space than any limit tested";
#endif
    const struct
    {
        unsigned KiB;
        int Code;
        const char *Said;  // in the output
    } cases[] = {
        {2048u * 1024u, 0, "GameFlow: state GAMEFLOW_STATE_IN_FRONTEND"},
        {768u * 1024u, 2,
         "vexorun: stopping: the render device could not be created (result 0x8876086A: render device (gl): the "
         "address-space limit (ulimit -v) of 768 MiB leaves "},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.KiB);
        const std::string program = LimitedProgram(c.KiB);
        ASSERT_FALSE(program.empty());
        int code = -1;
        std::string out;
        ASSERT_TRUE(Runner.RunProgramToEnd(program, {"VX_VIRTUAL_CLOCK=100", "VX_EXIT_AFTER_FRAMES=30"}, "limited",
                                           &code, &out, 120000))
            << out;
        EXPECT_EQ(code, c.Code) << out;
        EXPECT_NE(out.find(c.Said), std::string::npos) << out;
    }
}
}  // namespace
