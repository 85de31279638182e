// The benchmarks' main (see BenchmarkMain.h): the library's own display
// reporters, each counting the runs that ended with an error.

#include "bench/main/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace
{

template <class Reporter> class ErrorCounting : public Reporter
{
public:
    using Reporter::Reporter;
    void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run> &runs) override
    {
        for (const benchmark::BenchmarkReporter::Run &run : runs)
            if (run.error_occurred) Errors++;
        Reporter::ReportRuns(runs);
    }
    int Errors = 0;
};

// The value of a --benchmark_<name>=value option (the last one given), or null.
const char *OptionValue(int argc, char **argv, const char *name)
{
    const char *value = nullptr;
    const size_t length = std::strlen(name);
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') value = argv[i] + length + 1;
    return value;
}

bool IsTrue(const char *value)
{
    return value && (std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0 ||
                     std::strcmp(value, "yes") == 0 || std::strcmp(value, "on") == 0);
}

template <class Reporter> int RunWith(Reporter *reporter)
{
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    if (reporter->Errors > 0)
        std::fprintf(stderr, "%d benchmark case%s stopped with an error\n", reporter->Errors,
                     reporter->Errors == 1 ? "" : "s");
    return reporter->Errors > 0 ? 1 : 0;
}

} // namespace

int VxRunBenchmarks(int *argc, char **argv)
{
    // The display the options ask for, as the library would choose it (read before the library
    // takes its options out of the command line).
    const char *format = OptionValue(*argc, argv, "--benchmark_format");
    const char *colour = OptionValue(*argc, argv, "--benchmark_color");
    const bool tabular = IsTrue(OptionValue(*argc, argv, "--benchmark_counters_tabular"));
    benchmark::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(*argc, argv)) return 2;
    if (format && std::strcmp(format, "json") == 0)
    {
        ErrorCounting<benchmark::JSONReporter> reporter;
        return RunWith(&reporter);
    }
    if (format && std::strcmp(format, "csv") == 0)
    {
        // The library still offers it, deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        ErrorCounting<benchmark::CSVReporter> reporter;
#pragma GCC diagnostic pop
        return RunWith(&reporter);
    }
    const bool coloured = colour ? IsTrue(colour) || (std::strcmp(colour, "auto") == 0 && isatty(1))
                                 : isatty(1) != 0;
    int options = coloured ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None;
    if (tabular) options |= benchmark::ConsoleReporter::OO_Tabular;
    ErrorCounting<benchmark::ConsoleReporter> reporter((benchmark::ConsoleReporter::OutputOptions)options);
    return RunWith(&reporter);
}
