// Figures measured against a baseline in the same run. A baseline benchmark
// records its time per item under a name; a benchmark registered after it
// reports its own time per item as a counter "x_<name>", the ratio to that
// baseline (absent when the baseline was filtered out of the run). Times are
// taken around the measured loop, so set-up outside the loop does not count.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

class BenchStopwatch
{
public:
    BenchStopwatch() : Start(std::chrono::steady_clock::now()) {}
    // Nanoseconds since construction, divided by the given item count.
    double NsPer(double items) const
    {
        double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - Start).count();
        return items > 0 ? ns / items : 0.0;
    }

private:
    std::chrono::steady_clock::time_point Start;
};

inline std::map<std::string, double> &BenchBaselines()
{
    static std::map<std::string, double> baselines;
    return baselines;
}

// Records the time per item of a baseline (the last run of a benchmark counts).
inline void BenchRecordBaseline(const std::string &name, double nsPerItem)
{
    BenchBaselines()[name] = nsPerItem;
}

// The recorded time per item of a baseline, or 0 when it has not run.
inline double BenchBaseline(const std::string &name)
{
    auto it = BenchBaselines().find(name);
    return it == BenchBaselines().end() ? 0.0 : it->second;
}

// Reports nsPerItem against the baseline as the counter "x_<label>".
inline void BenchReportRatio(benchmark::State &state, const std::string &label, const std::string &baseline,
                             double nsPerItem)
{
    double base = BenchBaseline(baseline);
    if (base > 0)
        state.counters["x_" + label] = nsPerItem / base;
}
