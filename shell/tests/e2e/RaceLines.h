#pragma once
// What the demo race's end-to-end tests read of a run's output: the HUD's and the post-race
// screens' lines, the result table's six finishers, and the race report's racer lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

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

// One racer's line of the race report a run prints with VX_RACE_REPORT=1.
struct ReportLine
{
    int Place = 0;
    std::string Name;
    int Laps = 0;
    float Best = 0.0f, Wall = 0.0f, OffRoad = 0.0f, LongestStop = 0.0f, Top = 0.0f, CatchUp = 0.0f;
    std::string End;  // how its race ended: "finished", "running" ...
};

// Seconds of a "m:ss.hh" or "ss.hh" time.
inline float Seconds(const char *time)
{
    int minutes = 0;
    float seconds = 0.0f;
    if (std::strchr(time, ':') == nullptr) return std::sscanf(time, "%f", &seconds) == 1 ? seconds : -1.0f;
    return std::sscanf(time, "%d:%f", &minutes, &seconds) == 2 ? 60.0f * (float)minutes + seconds : -1.0f;
}

inline std::vector<ReportLine> ReadRaceReport(const std::string &out)
{
    std::vector<ReportLine> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
    {
        // The name runs from after the place to " time " (a player's name may hold spaces).
        ReportLine r;
        char total[16], best[16], end[32] = "";
        int nameAt = 0;
        const size_t time = line.find(" time ");
        if (std::sscanf(line.c_str(), "RACE REPORT: place %d %n", &r.Place, &nameAt) != 1 || nameAt == 0 ||
            time == std::string::npos || time < (size_t)nameAt ||
            std::sscanf(line.c_str() + time,
                        " time %15s laps %d best %15s wall %f s off-road %f s longest stop %f s top %f m/s catch-up "
                        "%f %31[a-z ]",
                        total, &r.Laps, best, &r.Wall, &r.OffRoad, &r.LongestStop, &r.Top, &r.CatchUp, end) < 8)
            continue;
        r.Name = line.substr((size_t)nameAt, time - (size_t)nameAt);
        r.Best = Seconds(best);
        r.End = end;
        lines.push_back(r);
    }
    return lines;
}
