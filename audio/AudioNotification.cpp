// STAND-IN: see the header (the notification object and the sound table).
#include "audio/AudioNotification.h"

#include "audio/AudioManager.h"
#include "audio/world/CollisionSounds.h"

// GetAudioNotification hands out this one record while an audio manager exists, so its counts
// outlive any single manager.
static AudioNotification sNotification = {};
static int sLastSound = -1;
static int sSoundCount = 0;
static int sLastStopped = -1;
static int sStopCount = 0;
static int sJukeboxRebuilds = 0;
static int sPurgeStarts = 0;
static int sPurgeStops = 0;

void AudioNotification::Notify(int a, int b, uint32_t bit, int group)
{
    Posted++;
    LastBit = bit;
    LastGroup = group;
    LastLeading[0] = a;
    LastLeading[1] = b;
}

void AudioNotification::NotifyGroup(uint32_t bit, int group)
{
    // The zeros also overwrite LastLeading, so a reader can tell this post from one that passed
    // its own leading arguments.
    Notify(0, 0, bit, group);
}

AudioNotification *GetAudioNotification()
{
    return TheAudioManager != nullptr ? &sNotification : nullptr;
}

int GetFrontEndSoundId(int event, int scheme)
{
    // Both indices are checked before the product is formed, because a scheme of 27 would
    // otherwise land on the next event's first entry.
    if (event < 0 || event >= FE_SOUND_EVENTS || scheme < 0 || scheme >= FE_SOUND_SCHEMES)
        return -1;
    // Event 2 with scheme 3 gives 2 x 27 + 3 = 57; the highest id is 25 x 27 + 26 = 701.
    return event * FE_SOUND_SCHEMES + scheme;
}

void PlayFrontEndSound(int soundId)
{
    // The -1 of GetFrontEndSoundId ends here. With no manager the request is dropped before it is
    // recorded, so the last id and the count stay as they were.
    if (soundId < 0 || TheAudioManager == nullptr)
        return;
    sLastSound = soundId;
    sSoundCount++;
    TheAudioManager->PlayFrontEndSound(soundId);
}

int GetLastFrontEndSound()
{
    return sLastSound;
}

int GetFrontEndSoundCount()
{
    return sSoundCount;
}

float GarageTurntableSpeed = 0.0f;

void StopFrontEndSound(int soundId)
{
    if (soundId < 0 || TheAudioManager == nullptr)
        return;
    sLastStopped = soundId;
    sStopCount++;
    TheAudioManager->StopFrontEndSound(soundId);
}

int GetLastStoppedFrontEndSound()
{
    return sLastStopped;
}

int GetFrontEndSoundStopCount()
{
    return sStopCount;
}

void StartShopPurgeSound()
{
    if (TheAudioManager == nullptr)
        return;
    sPurgeStarts++;
    TheAudioManager->PlayShopPurge();
}

void StopShopPurgeSound()
{
    if (TheAudioManager == nullptr)
        return;
    sPurgeStops++;
    TheAudioManager->StopShopPurge();
}

int GetShopPurgeStarts()
{
    return sPurgeStarts;
}

int GetShopPurgeStops()
{
    return sPurgeStops;
}

void UpdateJukeboxPlaylist()
{
    // Counted before the manager is looked for, unlike the front-end sounds, so a request made
    // without audio still shows.
    sJukeboxRebuilds++;
    if (TheAudioManager != nullptr) TheAudioManager->UpdateJukeboxPlaylist();
}

int GetJukeboxRebuildCount()
{
    return sJukeboxRebuilds;
}

static int sPhotoAudioResets = 0;

void ResetAudioForPhoto()
{
    sPhotoAudioResets++;
    // The contacts heard so far are forgotten, so that no crash sound from before the shot plays
    // over the still picture.
    if (TheAudioManager == nullptr) return;
    if (SndCollisionManager *collisions = GetSndCollisionManager()) collisions->Clear();
}

int GetPhotoAudioResetCount()
{
    return sPhotoAudioResets;
}
