// The credits reader: loading and wrapping a 60 KB credits file (about 30,000 characters in
// lines of 10 to 90 characters, a third of them long enough to break), then walking its lines.
#include "feng/text/CreditsText.h"
#include "tools/DemoShellScreens.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

std::vector<uint8_t> SixtyKilobytes()
{
    std::vector<std::string> lines;
    size_t bytes = 2;
    for (int i = 0; bytes < 60 * 1024; i++)
    {
        std::string line;
        const int words = 2 + (i * 7) % 14;
        for (int w = 0; w < words; w++)
            line += std::string(1 + (i + w * 3) % 8, (char)('a' + (i + w) % 26)) + (w + 1 < words ? " " : "");
        bytes += 2 * (line.size() + 2);
        lines.push_back(line);
        if (i % 9 == 0)
            lines.push_back("");
    }
    return EncodeCreditsText(lines, false, "\r\n");
}

void BM_CreditsLoadAndWrap60KB(benchmark::State &state)
{
    const std::vector<uint8_t> file = SixtyKilobytes();
    int lines = 0;
    for (auto _ : state)
    {
        CreditsText text;
        text.LoadBytes(file.data(), (int)file.size());
        text.Wrap(CREDITS_WRAP_WIDTH);
        lines = 0;
        for (const wchar16 *l = text.First(); l != nullptr; l = text.Next())
            lines++;
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.size());
}
BENCHMARK(BM_CreditsLoadAndWrap60KB);

} // namespace
