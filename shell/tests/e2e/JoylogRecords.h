#pragma once
// What the end-to-end runs read of a joylog and of a played-back run's output:
// the records playback reads, and the output without the joylog's own lines.
#include <cstdint>
#include <string>

// The records of a joylog that playback reads (the printed text and the
// replay snapshots are stepped over); of them the frames' time steps and the
// network channel's values.
struct LogCounts
{
    int Values = 0;
    int TimeSteps = 0;
    int Network = 0;
};

inline LogCounts CountLogValues(const std::string &log)
{
    LogCounts counts;
    for (size_t at = 0; at < log.size(); at += 1 + ((uint8_t)log[at] >> 4))
    {
        const int channel = (uint8_t)log[at] & 15;
        if (channel >= 11 && channel <= 13) continue;
        counts.Values++;
        if (channel == 3) counts.TimeSteps++;
        if (channel == 14) counts.Network++;
    }
    return counts;
}

// The output without the joylog's report of the playback.
inline std::string WithoutJoylogReport(const std::string &output)
{
    std::string kept;
    for (size_t at = 0; at < output.size();)
    {
        size_t end = output.find('\n', at);
        end = end == std::string::npos ? output.size() : end + 1;
        if (output.compare(at, 8, "joylog: ") != 0) kept.append(output, at, end - at);
        at = end;
    }
    return kept;
}
