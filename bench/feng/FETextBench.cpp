// Localised text and the text layout: a look-up among 5,000 labels, and the layout of a wrapped,
// centred 500-character text in an ASCII font.
#include "base/StringHash.h"
#include "base/files/bChunk.h"
#include "feng/FEObject.h"
#include "feng/FEPackageFiles.h"
#include "feng/text/FETextLayout.h"
#include "feng/text/LocalisedText.h"
#include "tools/FEngPackageWriter.h"
#include "tools/LanguageWriter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

// Times two text operations on generated data: finding a string by its label hash, and laying out
// a long text. The tables, font and text are prepared before the loops, so only the look-up or the
// layout is timed. The layout hands its glyphs to Count, which adds to an integer passed through
// the context pointer.
void BM_LanguageLookupAmong5000Labels(benchmark::State &state)
{
    LanguageDesc language;
    // The multiplier is odd, so the 32-bit products are all different, and they wrap out of order:
    // label 2 is 1013904226, below label 1.
    for (uint32_t i = 0; i < 5000; i++)
        language.Strings.push_back({i * 2654435761u, "TEXT " + std::to_string(i)});
    LanguageTableFixture table(language);
    uint32_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(FindLanguageString((i % 5000) * 2654435761u));
        // 7919 shares no factor with 5000, so the look-ups jump about (0, 2919, 838) and reach
        // every label before repeating.
        i += 7919;
    }
}
BENCHMARK(BM_LanguageLookupAmong5000Labels);

void Count(void *context, const FEGlyphQuad &)
{
    (*(int *)context)++;
}

void BM_Wrapped500CharacterLayout(benchmark::State &state)
{
    ChunkWriter w;
    AddFEngFontChunk(w, FEngAsciiFont("BENCH_FONT", "FE_FONT", 16));
    // The font is loaded from this buffer, which must stay in place until the unload below.
    std::vector<uint8_t> bytes = w.Bytes().Bytes();
    LoadFontChunk((bChunk *)bytes.data());
    const FEFont *font = FEngFindFont(FEHashUpper("BENCH_FONT"));
    const char *words[] = {"the ", "quick ", "brown ", "fox ", "jumps ", "over ", "lazy ", "dogs "};
    std::vector<wchar16> text;
    for (int i = 0; text.size() < 500; i++)
        for (const char *c = words[i % 8]; *c != 0 && text.size() < 500; c++)
            text.push_back((uint8_t)*c);
    text.push_back(0);
    FEObject object = {};
    object.MaxWidth = 300;
    object.Justification = 1 | 4;
    object.Leading = 2;
    int quads = 0;
    for (auto _ : state)
    {
        FEngLayoutString(font, 256, 128, text.data(), &object, Count, &quads);
        benchmark::DoNotOptimize(quads);
    }
    UnloadFontChunk((bChunk *)bytes.data());
}
BENCHMARK(BM_Wrapped500CharacterLayout);

} // namespace
