#pragma once
// How a run of the program ended, read from its last line: the frames it ran
// and whether its frame limit (VX_EXIT_AFTER_FRAMES) closed it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Expects a scripted run to have been ended by its input script: its last line
// says it ran fewer frames than the limit of exitFrames ("VX_EXIT_AFTER_FRAMES=N")
// and was not closed at that limit. (The exit code is the caller's check.)
inline void ExpectEndedByItsScript(const std::string &out, const std::string &exitFrames)
{
    static const char kLine[] = "vexorun: the run ended after ";
    const std::string tail = out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    const size_t at = out.rfind(kLine);
    ASSERT_NE(at, std::string::npos) << "the run printed no last line\n" << tail;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    unsigned frames = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + std::strlen(kLine), "%u", &frames), 1) << line;
    const size_t equals = exitFrames.find('=');
    ASSERT_NE(equals, std::string::npos) << exitFrames;
    const long limit = std::strtol(exitFrames.c_str() + equals + 1, nullptr, 10);
    EXPECT_EQ(line.find("frame limit"), std::string::npos) << "the script never ended the run\n" << tail;
    EXPECT_LT((long)frames, limit) << line;
}
