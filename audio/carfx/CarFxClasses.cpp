// The car effect classes as the sound class registry makes them.
#include "audio/AudioMemory.h"
#include "audio/carfx/CarFx.h"
#include "audio/carfx/CarHardware.h"
#include "audio/carfx/RoadNoise.h"
#include "audio/carfx/Skids.h"
#include "audio/carfx/Traffic.h"
#include "audio/states/SndClassRegistry.h"

#include <cstring>
#include <new>

namespace
{

// Gives each class the same plain function signature, so that a table row can hold its creation as
// a pointer. The result converts to SndBase on return, so T has to derive from it.
template <class T> SndBase *Make()
{
    return AudioNew<T>();
}

struct ClassRow
{
    const char *Name;
    SndBase *(*Create)();
};

// A class can be made by CreateCarEffectClass only when it has a row here, and the spelling must
// match the record's name exactly, letter case included.
const ClassRow kClasses[] = {
    {"SFXCTL_Wheel", Make<SFXCTL_Wheel>},
    {"SFXCTL_Skid", Make<SFXCTL_Skid>},
    {"CARSFX_Skids", Make<CARSFX_Skids>},
    {"CARSFX_RoadNoise", Make<CARSFX_RoadNoise>},
    {"CARSFX_WindNoise", Make<CARSFX_WindNoise>},
    {"CARSFX_Turbo", Make<CARSFX_Turbo>},
    {"CARSFX_Nitrous", Make<CARSFX_Nitrous>},
    {"CARSFX_Hydraulics", Make<CARSFX_Hydraulics>},
    {"CARSFX_BottomOut", Make<CARSFX_BottomOut>},
    {"CARSFX_Stereo", Make<CARSFX_Stereo>},
    {"CARSFX_TrafficEngine", Make<CARSFX_TrafficEngine>},
    {"CARSFX_TrafficHorn", Make<CARSFX_TrafficHorn>},
    {"CARSFX_TrafficWoosh", Make<CARSFX_TrafficWoosh>},
    {"CARSFX_TrafficStereo", Make<CARSFX_TrafficStereo>},
    {"CARSFX_TrafficBottomOut", Make<CARSFX_TrafficBottomOut>},
};

} // namespace

bool CreateCarEffectClass(const SndClassRecord *record, SndBase **made)
{
    // Without a record there is no name to compare, so made stays untouched, as for an unknown
    // class.
    if (record == nullptr) return false;
    for (const ClassRow &row : kClasses)
        if (std::strcmp(row.Name, record->Name) == 0)
        {
            *made = row.Create();
            return true;
        }
    return false;
}
