#pragma once
// What the demo race's end-to-end tests read of a run's output: the HUD's and the post-race
// screens' lines, and the result table's six finishers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// The HUD's and the post-race screens' lines of a run's output.
inline std::string RaceLines(const std::string &out)
{
    std::string lines;
    for (size_t at = 0; at < out.size();)
    {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(at, end - at);
        if (line.compare(0, 4, "HUD ") == 0 || line.compare(0, 9, "POSTRACE:") == 0) lines += line + "\n";
        at = end + 1;
    }
    return lines;
}

// Six rows, one a racer, each with both laps finished, in place order, and no seventh.
inline void ExpectSixFinishers(const std::string &out)
{
    const std::string table = RaceLines(out);
    for (int place = 1; place <= 6; place++)
    {
        char head[32];
        std::snprintf(head, sizeof(head), "POSTRACE: %5d ", place);
        const size_t at = table.find(head);
        ASSERT_NE(at, std::string::npos) << place << "\n" << table;
        const std::string row = table.substr(at, table.find('\n', at) - at);
        EXPECT_NE(row.find(" 2 finished"), std::string::npos) << row;
    }
    EXPECT_EQ(table.find("POSTRACE:     7 "), std::string::npos) << table;
}
