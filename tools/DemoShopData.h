#pragma once
// The demo's data for the shops: decal zone layouts with their NUM_DECALS, a vinyl with remap
// colours, paints for every paintable slot, custom HUD parts with their colours, the career's
// magazine records and a subtitle table for the intro movie.
#include "tools/DemoData.h"

#include <cstdint>
#include <string>
#include <vector>

class CarDataWriter;
class ChunkWriter;

// The NUM_DECALS of the first layout of decal zone 0..10 (hood, front and rear window, doors,
// quarters, then the wide body's doors and quarters).
int GetDemoDecalZoneCount(int zone);
// The shop parts every car type gets besides its body parts (more decal layouts, the remap vinyl,
// HUD parts and colours).
void AddDemoShopCarParts(CarDataWriter &w, const std::string &car, uint32_t carKey);
// The shared paints of the paintable slots.
void AddDemoShopSharedParts(CarDataWriter &w);
// Appends the names of the shared base paint swatches of a finish ("GLOSS", "METAL", "PEARL";
// all with null).
void AppendDemoSwatchPaintNames(std::vector<std::string> &names, const char *finish);
// The magazine records sub-chunk inside the open career database container.
void AppendDemoCareerMagazines(ChunkWriter &w);
// The subtitle tables under "SUBTITLES\".
void AppendDemoShopFiles(std::vector<DemoFile> &files);

// What the tables hold, for the tests: the demo magazines' names and ids, the intro movie's
// subtitle lines (start second, label).
struct DemoSubtitleLine
{
    uint16_t Start;
    uint32_t Label;
};
std::vector<DemoSubtitleLine> GetDemoIntroSubtitles();
extern const char *const kDemoIntroMovie;
