/*
 * Gives the music's two sound objects their channel levels and keeps the controller's pointers to
 * them current. Both take their level from MusicChannelLevel; the ambience object also multiplies
 * its race channel by a fade level that Update moves on each call. The controller's region code
 * sets the fade flags and reads the faded level back, so it depends on Init having linked the
 * object first.
 */
#include "audio/music/MusicObjects.h"

#include "audio/AudioManager.h"
#include "audio/AudioMemory.h"

#include <new>
#include "audio/music/MusicPathController.h"
#include "audio/states/SndClassRegistry.h"

int MusicChannelLevel(const SFXObj *object, int channel)
{
    // The qualified call skips the overrides, which would call this function again without end.
    if (channel >= 0 && channel < SND_MIX_OUTPUTS && object->MixOutputs[channel] != nullptr)
        return object->SFXObj::GetMixVolume(channel);
    const AudioManager *m = TheAudioManager;
    const float *o = m != nullptr ? (const float *)m->Options : nullptr;
    if (o == nullptr) return 32767;
    // Master 0.5 and music level 0.8 give 0.4, which becomes 13106 of 32767.
    const float level = o[0] * (channel == 0 ? o[2] : o[3]);
    return level <= 0.0f ? 0 : level >= 1.0f ? 32767 : (int)(level * 32767.0f);
}

static MusicPathController *Controller()
{
    return TheAudioManager != nullptr ? TheAudioManager->Music : nullptr;
}

SFXObj_Music::~SFXObj_Music()
{
    MusicPathController *c = Controller();
    // A newer object may have taken over the link by now, so only the object still linked clears
    // it.
    if (c == nullptr || c->MusicObject != this) return;
    c->IntensityPending = 0;
    c->MusicObject = nullptr;
}

const SndClassRecord *SFXObj_Music::GetClassRecord() const
{
    static const SndClassRecord *record = SndFindClassByName("SFXObj_Music");
    return record;
}

void SFXObj_Music::Init()
{
    if (MusicPathController *c = Controller())
    {
        c->IntensityPending = 0;
        c->MusicObject = this;
    }
}

int SFXObj_Music::GetMixVolume(int i) const
{
    return MusicChannelLevel(this, i);
}

SFXObj_Ambience::~SFXObj_Ambience()
{
    MusicPathController *c = Controller();
    if (c == nullptr || c->AmbienceObject != this) return;
    c->IntensityPending = 0;
    c->AmbienceObject = nullptr;
}

const SndClassRecord *SFXObj_Ambience::GetClassRecord() const
{
    static const SndClassRecord *record = SndFindClassByName("SFXObj_Ambience");
    return record;
}

void SFXObj_Ambience::Init()
{
    FadingOut = FadingIn = 0;
    FadeLevel = 1.0f;
    if (MusicPathController *c = Controller())
    {
        c->IntensityPending = 0;
        c->AmbienceObject = this;
    }
}

void SFXObj_Ambience::Update(float dt)
{
    // With dt at 0.05 s a step is 0.1, so a full fade takes about ten calls. Fading out wins over
    // fading in, and its flag stays set at level 0 until the controller clears it.
    const float step = dt * 1000.0f / (float)AMBIENCE_FADE_MS;
    if (FadingOut)
        FadeLevel = FadeLevel - step > 0.0f ? FadeLevel - step : 0.0f;
    else if (FadingIn || FadeLevel < 1.0f)
    {
        FadeLevel = FadeLevel + step < 1.0f ? FadeLevel + step : 1.0f;
        if (FadeLevel >= 1.0f) FadingIn = 0;
    }
}

int SFXObj_Ambience::GetMixVolume(int i) const
{
    const int level = MusicChannelLevel(this, i);
    return i == MUSIC_CHANNEL_RACE ? (int)((float)level * FadeLevel) : level;
}

template <class T> static SndBase *Make()
{
    return AudioNew<T>();
}

void RegisterMusicSounds()
{
    static bool done;
    if (done) return;
    done = true;
    SndSetClassCreator("SFXObj_Music", Make<SFXObj_Music>);
    SndSetClassCreator("SFXObj_Ambience", Make<SFXObj_Ambience>);
}
