#pragma once
// The interface sound object of the global state: the front-end sound states
// take their levels from it, and play nothing until it has started.

#include "audio/states/SndBase.h"

// STAND-IN: the interface sound object's own sounds and its mix channels come with the
// interface sounds; until then it is only the front-end states' volume source, and a channel
// the mixer has not connected reads full level.
struct SFXObj_FEHUD : SFXObj
{
    ~SFXObj_FEHUD() override;
    const SndClassRecord *GetClassRecord() const override;
    // Becomes the volume source of the front-end sound states.
    void Init() override;
    int GetMixVolume(int i) const override;

    uint8_t Active = 0;
};

// Links the interface object to the front-end states that exist now.
void LinkFrontEndVolumeSource(SFXObj_FEHUD *source);
