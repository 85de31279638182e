/*
 * Prints a labelled value with the audio clock on a channel of its own.
 */
#include "audio/SoundTrace.h"

#include "audio/AudioManager.h"
#include "base/core/PrintChannels.h"

uint8_t gSndSkidTrace = 0;

static const int kSoundTraceChannel = 40;

void SndTraceValue(const char *what, int player, float value)
{
    static bool registered;
    // The channel is registered and enabled on the first trace only, so a run without traces never
    // opens it.
    if (!registered)
    {
        SysRegisterPrintChannel(kSoundTraceChannel, "print_ch_engine");
        SysEnablePrintChannel(kSoundTraceChannel, true);
        registered = true;
    }
    SysPrint(kSoundTraceChannel, "%s %d: %.1f %.0f\n", what, player, AudioClockMs(), value);
}
