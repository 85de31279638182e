/*
 * Maps class-record names to factories for the engine's controllers and sound objects. Both public
 * functions use the same lookup, so a record accepted by IsEngineSoundClass has a factory in
 * CreateEngineSoundClass, though creation still returns null when the allocation fails.
 */
#include <new>

#include "audio/engine/EngineClasses.h"

#include "audio/AudioMemory.h"
#include "audio/engine/EngineControllers.h"
#include "audio/engine/EngineObjects.h"
#include "audio/engine/ShiftSounds.h"
#include "audio/states/SndClassRegistry.h"

#include <cstring>

namespace
{

// T must derive from SndBase and have a Record member. Record is set only after construction, so
// T's constructor cannot rely on it.
template <class T> SndBase *Make(const SndClassRecord *record)
{
    T *made = AudioNew<T>();
    if (made == nullptr) return nullptr;
    made->Record = record;
    return made;
}

// An opponent's shifting controller: the player's without the option volumes.
SndBase *MakeAIShifting(const SndClassRecord *record)
{
    SFXCTL_Shifting *made = AudioNew<SFXCTL_Shifting>();
    if (made == nullptr) return nullptr;
    made->Record = record;
    made->OptionOutputs = 0;
    return made;
}

struct EngineClass
{
    const char *Name;
    SndBase *(*Create)(const SndClassRecord *);
};
// SFXCTL_AIShifting has no type of its own: its factory makes an SFXCTL_Shifting with
// OptionOutputs cleared.
const EngineClass kClasses[] = {
    {"SFXCTL_Physics", Make<SFXCTL_Physics>},
    {"SFXCTL_AIPhysics", Make<SFXCTL_AIPhysics>},
    {"SFXCTL_Shifting", Make<SFXCTL_Shifting>},
    {"SFXCTL_AIShifting", MakeAIShifting},
    {"SFXCTL_AccelTrans", Make<SFXCTL_AccelTrans>},
    {"SFXCTL_Engine", Make<SFXCTL_Engine>},
    {"SFXCTL_HybridMotor", Make<SFXCTL_HybridMotor>},
    {"CARSFX_PlayerEngine", Make<CARSFX_PlayerEngine>},
    {"CARSFX_AIEngine", Make<CARSFX_AIEngine>},
    {"CARSFX_Shift", Make<CARSFX_Shift>},
    {"CARSFX_SparkChatter", Make<CARSFX_SparkChatter>},
};

// Names must match exactly, including case. The result points into the static table, so it stays
// valid and is not to be freed.
const EngineClass *Find(const SndClassRecord *record)
{
    if (record == nullptr || record->Name == nullptr) return nullptr;
    for (const EngineClass &c : kClasses)
        if (std::strcmp(c.Name, record->Name) == 0) return &c;
    return nullptr;
}

} // namespace

bool IsEngineSoundClass(const SndClassRecord *record)
{
    return Find(record) != nullptr;
}

SndBase *CreateEngineSoundClass(const SndClassRecord *record)
{
    const EngineClass *c = Find(record);
    return c != nullptr ? c->Create(record) : nullptr;
}
