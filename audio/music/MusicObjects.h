#pragma once
// The two sound objects of the main state that carry the music's levels: the
// music object (the licensed tracks' level) and the ambience object (the
// interactive music's level and the fade between regions). Channel 0 of each
// is the front end's level, channel 1 the race's. Started, each links itself
// into the music controller; destroyed, it unlinks itself.

#include "audio/states/SndBase.h"

enum
{
    MUSIC_CHANNEL_FRONT_END = 0,
    MUSIC_CHANNEL_RACE = 1,
    AMBIENCE_FADE_MS = 500,
};

// A channel's level: the mixer's when it connected the channel, else the
// options' music level (master x the front end's or the race's music level)
// at full scale 32767.
int MusicChannelLevel(const SFXObj *object, int channel);

struct SFXObj_Music : SFXObj
{
    SFXObj_Music() { Active = 1; }
    ~SFXObj_Music() override;
    const SndClassRecord *GetClassRecord() const override;
    // Clears the controller's intensity flag and links this object to it.
    void Init() override;
    int GetMixVolume(int i) const override;

    uint8_t Active = 1;
};

struct SFXObj_Ambience : SFXObj
{
    SFXObj_Ambience() { Active = 1; }
    ~SFXObj_Ambience() override;
    const SndClassRecord *GetClassRecord() const override;
    void Init() override;
    // Moves the fade level towards 0 while fading out and back to full
    // while fading in.
    void Update(float dt) override;
    // Channel 1 is scaled by the fade level.
    int GetMixVolume(int i) const override;

    uint8_t Active = 1;
    uint8_t FadingOut = 0;
    uint8_t FadingIn = 0;
    float FadeLevel = 1.0f;
};

// Registers the two classes' creators with the class registry (once).
void RegisterMusicSounds();
