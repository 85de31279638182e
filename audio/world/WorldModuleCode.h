#pragma once
// The native code module of the world's sound classes ("world"): the scrape
// loop, the static environment loops (planes, trains, fountains), the
// main-memory plane, the rain and the weather's wind. Laid out as the other
// game classes (AudioModuleCode.h).

enum WorldModuleClass
{
    WORLD_CLASS_SCRAPE = 0,       // "FX_Scrape"
    WORLD_CLASS_STATIC = 1,       // "ENV_STATIC"
    WORLD_CLASS_MAIN_MEM = 2,     // "FX_MAIN_MEM"
    WORLD_CLASS_WEATHER = 3,      // "FX_Weather"
    WORLD_CLASS_WIND = 4,         // "FX_WIND_Weather"
};

extern const char kAudioCodeWorld[];

// Registers the module (once; later calls do nothing).
void RegisterWorldModuleCode();
