/*
 * Makes the interface sound object the level source of both front-end sound states: Init links it
 * in, and the destructor unlinks it wherever it is still the source.
 */
#include "audio/frontend/SFXObj_FEHUD.h"

#include "audio/AudioManager.h"
#include "audio/frontend/FrontEndSounds.h"

SFXObj_FEHUD::~SFXObj_FEHUD()
{
    AudioManager *m = TheAudioManager;
    if (m == nullptr) return;
    if (m->FeFrontEnd != nullptr && m->FeFrontEnd->VolumeSource == this) m->FeFrontEnd->VolumeSource = nullptr;
    if (m->FeCommon != nullptr && m->FeCommon->VolumeSource == this) m->FeCommon->VolumeSource = nullptr;
}

void LinkFrontEndVolumeSource(SFXObj_FEHUD *source)
{
    AudioManager *m = TheAudioManager;
    if (m == nullptr) return;
    if (m->FeFrontEnd != nullptr) m->FeFrontEnd->VolumeSource = source;
    if (m->FeCommon != nullptr) m->FeCommon->VolumeSource = source;
}

void SFXObj_FEHUD::Init()
{
    Active = 1;
    LinkFrontEndVolumeSource(this);
}

int SFXObj_FEHUD::GetMixVolume(int i) const
{
    // The range test comes first so that a bad index never reaches MixOutputs; such an index goes
    // to the base class instead.
    if (i >= 0 && i < SND_MIX_OUTPUTS && MixOutputs[i] == nullptr) return 32767;
    return SFXObj::GetMixVolume(i);
}
