#pragma once
// The interface sound objects of the main sound state that make no sound of
// their own: the mixer's levels reach the speech and scene streams through
// them. Each links itself into the channel it serves when the main state
// starts it and unlinks itself when it goes. The scene-stream object also runs
// the scene audio frame by frame: it starts a prepared scene stream, plays the
// button-through stream when the player skips, and cleans up the backup stream
// at the start of a race.

#include "audio/states/SndBase.h"

struct SFXObj_Speech : SFXObj
{
    ~SFXObj_Speech() override;
    const SndClassRecord *GetClassRecord() const override;
    void Init() override;
    void Update(float dt) override;

    uint8_t Active = 1;
};

struct SFXObj_NISStream : SFXObj
{
    ~SFXObj_NISStream() override;
    const SndClassRecord *GetClassRecord() const override;
    void Init() override;
    void Update(float dt) override;

    uint8_t Active = 1;
    uint8_t SceneReady = 0;      // the scene's audio may start
    uint8_t Cleaned = 0;         // the backup stream was cleaned up or is not needed
    uint8_t RaceInState2 = 0;
    uint8_t CoordinatorInState7 = 0;
};

// Present in the class registry only; no state makes it.
struct SFXObj_Movies : SFXObj
{
    const SndClassRecord *GetClassRecord() const override;

    uint8_t Active = 1;
};

// Installs the create functions of these classes in the class registry.
void RegisterInterfaceObjects();
