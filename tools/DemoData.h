#pragma once
// The demo's data set, described in tables: three car types, a part database with parts for
// every slot kind, preset rides, the car texture, vinyl and geometry packs, and around them the
// global and front-end bundles, dynamic textures, platforms and memory files the game loads.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct DemoFile
{
    std::string Name; // data name, e.g. "CARS\\COUPE\\TEXTURES.BIN"
    std::vector<uint8_t> Data;
};

// The car chunks of the global bundle: car types, slot search table, part pack, presets.
std::vector<uint8_t> BuildDemoCarChunks();

// The car asset files: per-car textures, vinyls and geometry, and the shared car textures; with
// a filter, only the files whose names it accepts are built.
std::vector<DemoFile> BuildDemoCarFiles(const std::function<bool(const std::string &name)> &wanted = {});
// The names of the car asset files, in the same order, without building any.
std::vector<std::string> GetDemoCarFileNames();

// The car type names of the demo, in table order.
// The traffic car types that follow the racing ones in the car-type table.
int GetDemoTrafficCarTypeCount();
std::vector<std::string> GetDemoCarTypeNames();
// Every demo car type, racing and traffic, with the name its language label "CAR_NAME_<type>"
// gives it.
struct DemoCarName
{
    std::string Type;
    std::string Shown;
};
std::vector<DemoCarName> GetDemoCarNames();
// The manufacturer of each demo car type, in the same order.
std::vector<std::string> GetDemoCarManufacturerNames();
// The number of preset rides in the demo's car data.
int GetDemoPresetCount();
// The names of the demo's paints of a finish ("GLOSS", "METAL", ...; all with null).
std::vector<std::string> GetDemoPaintNames(const char *finish);

// Every file that start-up and the front end load: the global bundles "GLOBAL\\GLOBALA.BUN" (the
// car data) and "GLOBAL\\GLOBALB.LZC" (compressed: the loading packages), the front-end bundle
// "FRONTEND\\FRONTB.LZC" (compressed), the dynamic textures, the platforms, the car files and
// the three memory files. What is wrong with the data (a language table the writer refuses) is
// added to problems when given.
std::vector<DemoFile> BuildDemoDataFiles(std::vector<std::string> *problems = nullptr);

// The front-end packages the data set puts into a bundle, in order (null: every bundle's).
std::vector<std::string> GetDemoFrontEndPackageNames(const char *bundle);

// Where a data name lies under a folder: backslashes become folders, whose names are written
// in upper case (the game finds them in any letter case); the file name stays as written.
std::string GetDemoDataPath(const char *folder, const char *name);

// Writes the data set under a folder, making sub-folders as needed; the number of files
// written, or -1 when a file cannot be written or the data has a problem (each named on the error
// output; the files are written all the same).
int WriteDemoData(const char *folder);
