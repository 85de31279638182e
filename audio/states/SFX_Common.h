#pragma once
// The common object of the global state: it lists the global in-game banks
// and plays the camera effects (registry class "FX_Camera") when the audio
// manager is asked for one.

#include "audio/states/SndBase.h"

struct SoundEventInstance;

struct SFX_Common : SFXObj
{
    ~SFX_Common() override;
    const SndClassRecord *GetClassRecord() const override;
    void AddBanks() override;
    void Update(float dt) override;
    void UpdateParams() override;

    SoundEventInstance *Camera = nullptr;
};
