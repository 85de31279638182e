#pragma once
// What the front end tells the game audio: career notifications (a bit of a group), front-end
// sounds by event and scheme, and playlist changes.
#include <cstdint>

enum
{
    FE_SOUND_EVENTS = 26,
    FE_SOUND_SCHEMES = 27,
};

// STAND-IN: the audio manager's notification object replaces this record of what was posted.
struct AudioNotification
{
    int32_t Posted;        // notifications received
    uint32_t LastBit;
    int32_t LastGroup;
    int32_t LastLeading[2]; // the leading arguments of the first operation (0, 0 for the second)

    // The first delivery operation: (2, 1, bit, group) for career kinds 0..18.
    void Notify(int a, int b, uint32_t bit, int group);
    // The second: (bit, group) for kinds 19..27.
    void NotifyGroup(uint32_t bit, int group);
};

// The audio manager's notification object; null while audio is off (no audio manager).
AudioNotification *GetAudioNotification();

// The front-end sound table: the sound id of an event and scheme, -1 for none.
// STAND-IN: the front-end banks' sound table replaces this; until then entry event x 27 + scheme
// is its own id.
int GetFrontEndSoundId(int event, int scheme);

// Plays a front-end sound through the audio manager (when there is one); -1 plays nothing.
// The last id and a count of the sounds asked for are kept for the screens' tests.
void PlayFrontEndSound(int soundId);
int GetLastFrontEndSound();
int GetFrontEndSoundCount();
// Stops a front-end sound through the audio manager (when there is one); the last id stopped and a
// count of the stops asked for are kept for the screens' tests.
void StopFrontEndSound(int soundId);
int GetLastStoppedFrontEndSound();
int GetFrontEndSoundStopCount();

// The speed of the garage's turntable: the absolute orbit yaw speed the garage hands over while the
// car turns on its disc. No sound reads it: the turntable sound (front-end sound 73) plays as it is,
// started and stopped by the garage.
extern float GarageTurntableSpeed;

// Starts or stops the shops' nitrous purge sound through the audio manager (when there is one);
// the starts and stops asked for are counted for the screens' tests.
void StartShopPurgeSound();
void StopShopPurgeSound();
int GetShopPurgeStarts();
int GetShopPurgeStops();

// Rebuilds the jukebox selection from the player's playlist settings (through
// the audio manager, when there is one); the count of rebuilds asked for is
// kept for the screens' tests.
void UpdateJukeboxPlaylist();
int GetJukeboxRebuildCount();

// Resets the audio for a photo (through the audio manager, when there is one); the resets asked
// for are counted for the screens' tests.
void ResetAudioForPhoto();
int GetPhotoAudioResetCount();
