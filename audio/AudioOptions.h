#pragma once
// The audio options as the audio manager reads them: seven levels 0..1 (master, speech,
// front-end music, race music, effects, engine, tyres), three further floats, the speaker mode
// (word 10) and the jukebox's playback mode (word 12). The profile's audio options (its first
// eleven words) are copied in whenever the options apply them (at start-up, at a profile load and
// from the option rows). The start-up settings may name levels for a run: they are kept and laid
// over every record applied after them. Every level starts full.

#include <cstddef>
#include <cstdint>

enum
{
    AUDIO_OPTION_MASTER = 0,
    AUDIO_OPTION_SPEECH = 1,
    AUDIO_OPTION_FE_MUSIC = 2,
    AUDIO_OPTION_RACE_MUSIC = 3,
    AUDIO_OPTION_EFFECTS = 4,
    AUDIO_OPTION_ENGINE = 5,
    AUDIO_OPTION_TYRES = 6,
    AUDIO_OPTION_LEVELS = 7,
};

struct SndAudioOptions
{
    float Levels[10];
    int32_t SpeakerMode;
    int32_t Spare;
    int32_t PlaybackMode;
};
static_assert(sizeof(SndAudioOptions) == 52, "thirteen words");
static_assert(offsetof(SndAudioOptions, SpeakerMode) == 40 && offsetof(SndAudioOptions, PlaybackMode) == 48, "words 10 and 12");

extern SndAudioOptions gSndAudioOptions;

// Sets the first levels from a list of up to seven numbers 0..1 separated by
// commas ("1,0,0,0,0,1,0": only the engines); the levels not named stay as
// they are. A list with anything else, or a number outside 0..1, changes
// nothing and returns false.
bool SetAudioOptionLevels(const char *list);

// The run's levels (a list as above) kept to be laid over every options record applied later;
// a list that is not accepted keeps nothing and returns false. Null clears them.
bool SetAudioOptionOverride(const char *list);
// Lays the run's levels, when there are any, over the options.
void ApplyAudioOptionOverride(SndAudioOptions *options);
