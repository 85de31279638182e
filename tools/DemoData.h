#pragma once
// The demo's car data, described in tables: three car types, a part database with parts for
// every slot kind, preset rides, and the car texture, vinyl and geometry packs.
#include <cstdint>
#include <string>
#include <vector>

struct DemoFile
{
    std::string Name; // data name, e.g. "CARS\\COUPE\\TEXTURES.BIN"
    std::vector<uint8_t> Data;
};

// The car chunks of the global bundle: car types, slot search table, part pack, presets.
std::vector<uint8_t> BuildDemoCarChunks();

// The car asset files: per-car textures, vinyls and geometry, and the shared car textures.
std::vector<DemoFile> BuildDemoCarFiles();

// The car type names of the demo, in table order.
std::vector<std::string> GetDemoCarTypeNames();

// Writes the car files and the car chunks (as "GLOBAL\\CARDATA.BIN") under a folder, making
// sub-folders as needed; false when a file cannot be written.
bool WriteDemoCarData(const char *folder);
