#pragma once
// The joylog: a recording of every source of non-determinism of a run, played
// back to repeat the run. It is a development facility that nothing in the
// program switches on, so every call below returns the live value and records
// nothing.

#include <cstdint>

enum JoylogChannel
{
    JOYLOG_CHANNEL_NONE = 0,
    JOYLOG_CHANNEL_CONFIG = 1,
    JOYLOG_CHANNEL_JOYEVENTS = 2,
    JOYLOG_CHANNEL_TIMESTEP = 3,
    JOYLOG_CHANNEL_CHECKSUM = 4,
    JOYLOG_CHANNEL_LOOP_COUNTER = 5,
    JOYLOG_CHANNEL_QUEUEDFILE_STATUS = 6,
    JOYLOG_CHANNEL_MOVIE_PLAYER_STATUS = 7,
    JOYLOG_CHANNEL_MEMORY_CARD = 8,
    JOYLOG_CHANNEL_TRACK_STREAMER = 9,
    JOYLOG_CHANNEL_RANDOM = 10,
    JOYLOG_CHANNEL_REPLAY_SNAPSHOT_INFO = 11,
    JOYLOG_CHANNEL_REPLAY_SNAPSHOT_DATA = 12,
    JOYLOG_CHANNEL_PRINTF = 13,
};

// Opens playback or recording when the joylog is enabled (it never is).
void JoylogOpen();
bool JoylogIsPlaying();
bool JoylogIsRecording();

// Playback: the value of the next record of the channel; 0 when not playing.
uint32_t JoylogRead(int bits, int channel);
// Recording: appends the value; nothing when not recording.
void JoylogWrite(uint32_t value, int bits, int channel);
// Records the value when recording, returns the logged value when playing
// back, else returns the value.
uint32_t JoylogValue(uint32_t value, int bits, int channel);
// Records the zero-terminated text, or replays the recorded text over it.
void JoylogString(char *buffer, int channel);
void JoylogStopPlayback();
// Appends the pending part of the capture buffer to its file.
void JoylogFlush();
// Playback: reads past the recorded printed text.
void JoylogSkipPrintLog();
// Print hook of a recording run: records printed text on channel PRINTF.
void JoylogPrintHook(const char *text);
// Playback with a recorded race snapshot: loads it and ends playback; true when found.
bool LoadJoylogRaceSnapshot();
