// The paint screen's swatch grid built anew: the 60 swatch objects of the package looked up by
// name, each given its colour and shown, and the cursor walked once across every row of the
// 20-wide grid.
#include "customization/paint/PaintSwatches.h"
#include "feng/FEngine.h"
#include "feng/tests/FEngLoadedPackage.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

// Builds a package of named images in memory, loads it and then times three things together:
// finding the swatches, showing them with their colours and moving the cursor. The package and the
// colours are made once before the loop, so their cost is not measured.
void BM_BuildSixtySwatchGrid(benchmark::State &state)
{
    InitFrontEndEngine();
    {
        FEngLoadedPackage package("UI_Paint.fng");
        for (int i = 1; i <= PAINT_SWATCH_OBJECTS; i++)
        {
            // The 13 letters of the prefix, up to ten digits and the terminator fill exactly 24
            // bytes, so a positive int always fits.
            char name[24];
            std::snprintf(name, sizeof(name), "PAINT_SWATCH_%d", i);
            package.Image(name, (float)(i % PAINT_SWATCH_COLUMNS) * 24.0f, (float)(i / PAINT_SWATCH_COLUMNS) * 24.0f,
                          20.0f, 20.0f);
        }
        if (package.Load() == nullptr)
        {
            state.SkipWithError("the package was not built");
            ShutdownFrontEndEngine();
            return;
        }
        // Each swatch gets a colour of its own, with both changing bytes kept in range: the last
        // one, i = 59, has 236 and 19 and becomes 0xFFEC1340.
        uint32_t colours[PAINT_SWATCH_OBJECTS];
        for (int i = 0; i < PAINT_SWATCH_OBJECTS; i++)
            colours[i] = 0xFF000000u | (uint32_t)(i * 4) << 16 | (uint32_t)(255 - i * 4) << 8 | 0x40u;
        PaintSwatchObjects swatches;
        for (auto _ : state)
        {
            swatches.Find("UI_Paint.fng");
            if (swatches.Show(colours, PAINT_SWATCH_OBJECTS) != PAINT_SWATCH_OBJECTS)
            {
                // SkipWithError only marks the run as failed; the break is what leaves the loop.
                state.SkipWithError("not every swatch was shown");
                break;
            }
            int place = 0;
            // Each move starts from the place the one before returned. Steps 19, 39 and 59 go down
            // and the other 57 go right.
            for (int i = 0; i < PAINT_SWATCH_OBJECTS; i++)
                place = MovePaintSwatch(place, PAINT_SWATCH_OBJECTS, PAINT_SWATCH_COLUMNS,
                                        i % PAINT_SWATCH_COLUMNS == PAINT_SWATCH_COLUMNS - 1 ? PAINT_SWATCH_DOWN
                                                                                           : PAINT_SWATCH_RIGHT);
            benchmark::DoNotOptimize(place);
            benchmark::DoNotOptimize(swatches.Get(place));
        }
    }
    ShutdownFrontEndEngine();
}
BENCHMARK(BM_BuildSixtySwatchGrid);

} // namespace
