#pragma once
// The joylog: a recording of every source of non-determinism of a run (frame
// time steps, random seeds, input events, read completions, streamer demands,
// settings), played back to repeat the run. Each call site passes its live
// value through the log: recording appends it to "CaptureJoylog.jlg", playback
// returns the value of "ReplayJoylog.jlg" instead. The log is a development
// facility switched by one enable setting, off by default; off, every call
// answers the live value and nothing is written.
//
// File: a plain sequence of records, each a header byte (payload byte count x
// 16 + channel) and the payload, least significant byte first.

#include "base/bList.h"

#include <cstdint>

struct SnapshotStream;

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
    JOYLOG_CHANNEL_NETWORK = 14,
    JOYLOG_CHANNEL_COUNT = 15,
};

enum
{
    JOYLOG_WINDOW_BYTES = 16384,
    JOYLOG_REFILL_MARGIN = 256,
    JOYLOG_FILE_NAME_BYTES = 260,
    JOYLOG_MAX_PRINT_TEXT = 262144,
    JOYLOG_PRINT_LINE = 511,
};

// One row per channel, in channel order.
struct JoylogChannelInfo
{
    int32_t Id;
    const char *Name;
    uint8_t Throttle;  // consecutive throttled writes tolerated (16) or 0
    uint8_t Skip;      // reading steps over this channel's records
    uint8_t Reserved[2];
};
extern const JoylogChannelInfo JoylogChannels[JOYLOG_CHANNEL_COUNT];

// One open log: a 16 KB window onto its file.
struct JoylogBuffer
{
    int32_t Position;     // absolute offset of the next record to write or read
    int32_t Pending;      // bytes in the window not yet appended to the file
    int32_t LoadedEnd;    // reading: offset just past the loaded bytes
    int32_t WindowStart;  // offset of the window's first byte
    int32_t Total;        // reading: the file size; recording: the write position
    int32_t LastChannel;
    int32_t Reserved;
    int32_t LastValue;
    int32_t ThrottleCount;
    char FileName[JOYLOG_FILE_NAME_BYTES];
    uint8_t Window[JOYLOG_WINDOW_BYTES];

    // Appends one record of value in (bits + 7) / 8 bytes.
    void Write(uint32_t value, int bits, int channel);
};
static_assert(sizeof(JoylogBuffer) == 16680, "the joylog buffer is 16680 bytes");

// The enable setting (off by default) and the race-from-recording switch.
extern int32_t JoylogEnabled;
extern int32_t JoylogRaceFromRecording;

// Start-up, after the pools and the file system: plays "ReplayJoylog.jlg" back
// when it exists, else records "CaptureJoylog.jlg"; nothing when disabled.
void JoylogOpen();
// Ends the log (recording: the pending bytes are appended) and turns it off.
void JoylogClose();
bool JoylogIsPlaying();
bool JoylogIsRecording();
// The capture log's write position (0 when nothing is recorded).
int32_t JoylogCapturePosition();

// Playback: the next value of the channel, past the skipped channels; a record
// of another channel returns its value and ends playback. 0 when not playing.
uint32_t JoylogRead(int bits, int channel);
// Playback: true with the value when the next record (past the skipped
// channels) is of the channel; false when it is not (playback then ends as
// JoylogRead ends it) or nothing is played back.
bool JoylogReadInStep(int bits, int channel, uint32_t *value);
// Recording: appends the value; nothing when not recording.
void JoylogWrite(uint32_t value, int bits, int channel);
void JoylogRecord(uint32_t value, int bits, int channel);
// What the call sites use: the recorded value when playing, else the live
// value, which is recorded when recording.
uint32_t JoylogValue(uint32_t value, int bits, int channel);
// Strings travel as a 16-bit length and one record per character. Playback
// fills buffer (capacity characters, the terminator included) with the
// recorded text, cut to fit; recording records buffer's text.
void JoylogString(char *buffer, int capacity, int channel);
void JoylogWideString(uint16_t *buffer, int capacity, int channel);
// Byte blocks, one 8-bit record a byte; reading fills 0 when not playing.
void JoylogRecordBytes(const void *data, int length, int channel);
void JoylogReadBytes(void *buffer, int length, int channel);

void JoylogStopPlayback();
// Playback is held (the reads answer 0 and the log stays where it is) while
// the replay's checksum run drives the game, then resumes.
void JoylogSuspendPlayback(bool suspended);
// Once a frame: appends the pending bytes when a flush was requested.
void JoylogRequestFlush();
void JoylogFlush();
// Start-up of a playback run: the recorded printed text, as lines, to the
// debug print channel.
void JoylogSkipPrintLog();
// Print hook of a recording run: the text and its terminator on PRINTF.
void JoylogPrintHook(const char *text);
// Characters recorded by the print hook.
int JoylogPrintedCharacters();
// Throttled writes that waited 1 ms.
int JoylogThrottleWaits();

// Whole-file reading of the playback file: load, gather a channel's payload
// bytes from the read offset on (the other channels skipped), release.
bool JoylogLoadWholeFile();
int JoylogReadChannel(void *buffer, int length, int channel);
void JoylogReleaseWholeFile();

// Start-up with a recorded race (playing and the race-from-recording switch
// set): the two snapshot images of the log are decoded into streams on the
// list of loaded snapshots, the second named "REPLAY_RACE_SNAPSHOT", and
// playback stops. True when they were found and sound.
bool LoadJoylogRaceSnapshot();
// How the playback of this run went (in step to the end of the log, or where
// and how it departed); false when nothing was played back. Playback that
// reaches the end of the log or departs from it prints this on the alert channel.
bool JoylogPlaybackReport(char *out, int size);

// Start-up: the queued reads' completion statuses pass through the log
// (recorded, or taken from the log on playback).
void InstallJoylogQueuedFileLinks();

// The streams loaded from a recording, for the replay manager to take.
bTList<SnapshotStream> &JoylogLoadedSnapshots();
