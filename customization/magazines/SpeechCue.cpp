/*
 * Turns career events into SpeechCue records and hands them to one installed sink. The cue
 * functions pick the kind and pass their values on; a cue that cannot be posted is dropped, not
 * kept for later.
 */
#include "customization/magazines/SpeechCue.h"

#include "audio/AudioNotification.h"
#include "base/bRandom.h"

// Held as a plain pointer and not deleted here, so whoever installs a sink must keep it alive
// until it is replaced.
static SpeechCueSink *sSink = nullptr;

void SetSpeechCueSink(SpeechCueSink *sink) { sSink = sink; }
SpeechCueSink *GetSpeechCueSink() { return sSink; }

bool IsSpeechIdle()
{
    return sSink == nullptr || (!sSink->IsPlaying() && !sSink->IsQueued());
}

static bool CanPost()
{
    return sSink != nullptr && GetAudioNotification() != nullptr;
}

static void Post(int kind, uint32_t value, uint32_t count)
{
    if (CanPost())
        sSink->Post(SpeechCue{kind, value, count});
}

void ApplyBitCue(uint32_t bit, uint32_t count) { Post(SPEECH_CUE_BIT, bit, count); }
void ApplyListCue(uint32_t value, uint32_t count) { Post(SPEECH_CUE_LIST, value, count); }
void ApplyStageCue(uint32_t value) { Post(SPEECH_CUE_STAGE, value, 0); }
void ApplyEventCue(uint32_t bit, uint32_t count) { Post(SPEECH_CUE_EVENT, bit, count); }
void ApplyValueCue(uint32_t value, uint32_t count) { Post(SPEECH_CUE_VALUE, value, count); }
void ApplyMagazineCue(uint32_t value, uint32_t count) { Post(SPEECH_CUE_MAGAZINE, value, count); }
void ApplyShowcaseCue(uint32_t value, uint32_t count) { Post(SPEECH_CUE_SHOWCASE, value, count); }

void ApplyNeighbourhoodCue(uint32_t bit, uint32_t count0, uint32_t count1)
{
    // Does not go through Post, whose arguments would be evaluated before its check and so draw a
    // random number even for a dropped cue.
    if (CanPost())
        sSink->Post(SpeechCue{SPEECH_CUE_NEIGHBOURHOOD, bit, bRandom(2) == 0 ? count0 : count1});
}
