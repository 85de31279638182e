#include "race/Joylog.h"

// STAND-IN: never enabled, every call answers the live value; the joylog recorder and player replace it.
static bool sPlaying;
static bool sRecording;

void JoylogOpen() {}
bool JoylogIsPlaying() { return sPlaying; }
bool JoylogIsRecording() { return sRecording; }

uint32_t JoylogRead(int, int) { return 0; }
void JoylogWrite(uint32_t, int, int) {}
uint32_t JoylogValue(uint32_t value, int bits, int channel)
{
    if (JoylogIsPlaying()) return JoylogRead(bits, channel);
    if (JoylogIsRecording()) JoylogWrite(value, bits, channel);
    return value;
}

void JoylogString(char *, int) {}
void JoylogStopPlayback() { sPlaying = false; }
void JoylogFlush() {}
void JoylogSkipPrintLog() {}
void JoylogPrintHook(const char *) {}
bool LoadJoylogRaceSnapshot() { return false; }
