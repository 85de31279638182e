#pragma once
// The career's speech cues: small records handed to the speech-cue sink of the audio system's
// speech object. No sink is installed in the game, so cues go nowhere and speech always counts
// as idle; a sink (a voice player, or a test's recorder) may be installed.
#include <cstdint>

enum SpeechCueKind
{
    SPEECH_CUE_BIT = 1,          // a bit and a count
    SPEECH_CUE_LIST = 2,         // the front-end notifications' cue: two values
    SPEECH_CUE_STAGE = 3,        // one value
    SPEECH_CUE_EVENT = 4,        // a bit and a count
    SPEECH_CUE_VALUE = 5,        // a value and a count
    SPEECH_CUE_NEIGHBOURHOOD = 6, // a bit and one of two counts
    SPEECH_CUE_MAGAZINE = 7,     // a value and a count
    SPEECH_CUE_SHOWCASE = 8,     // a value and a count
};

struct SpeechCue
{
    int32_t Kind; // SpeechCueKind
    uint32_t Value;
    uint32_t Count;
};

class SpeechCueSink
{
  public:
    virtual ~SpeechCueSink() {}
    virtual void Post(const SpeechCue &cue) = 0;
    // The two busy queries of the idle test: a line playing, lines waiting.
    virtual bool IsPlaying() const = 0;
    virtual bool IsQueued() const = 0;
};

// The installed sink (null: none).
void SetSpeechCueSink(SpeechCueSink *sink);
SpeechCueSink *GetSpeechCueSink();
// True without a sink; otherwise neither busy query holds.
bool IsSpeechIdle();

// The cue operations: each hands its cue to the sink, when audio is on and a sink is present.
void ApplyBitCue(uint32_t bit, uint32_t count);
void ApplyListCue(uint32_t value, uint32_t count);
void ApplyStageCue(uint32_t value);
void ApplyEventCue(uint32_t bit, uint32_t count);
void ApplyValueCue(uint32_t value, uint32_t count);
// One of the two counts, chosen by bRandom(2) (drawn only when the cue is posted).
void ApplyNeighbourhoodCue(uint32_t bit, uint32_t count0, uint32_t count1);
void ApplyMagazineCue(uint32_t value, uint32_t count);
void ApplyShowcaseCue(uint32_t value, uint32_t count);
