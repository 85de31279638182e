#pragma once
// Every main-thread read of outside data by the network library (tick counts,
// the calendar clock, receives and socket queries, lookup states, ping
// answers) passes through these links, so a recording can replay it. The
// neutral links pass the live values through; the game installs links that
// record them or play them back. While playing back no socket is opened and
// no thread is started: callers ask NetRecordPlayback first and pass 0 as
// the live value.
#include <cstdint>

struct NetRecordLinks
{
    // True while a recording is played back.
    bool (*Playback)();
    // The value to use: live when recording or running live, the recorded one on playback.
    uint32_t (*Value)(uint32_t live);
    // A result with its bytes: result > 0 carries that many bytes in data
    // (at most capacity). Returns the result to use and leaves its bytes in data.
    int (*Bytes)(int result, void *data, int capacity);
};

// Each thread has its own links, neutral until set: the game sets its thread's,
// and the reads of every other thread (the idle thread servicing transports, a
// lookup's thread) stay live and off the recording, which could not repeat
// when they come.
extern thread_local NetRecordLinks gNetRecordLinks;

inline bool NetRecordPlayback()
{
    return gNetRecordLinks.Playback();
}

inline uint32_t NetRecordValue(uint32_t live)
{
    return gNetRecordLinks.Value(live);
}

inline int NetRecordBytes(int result, void *data, int capacity)
{
    return gNetRecordLinks.Bytes(result, data, capacity);
}

// The neutral links on this thread: no playback, live values.
void NetResetRecordLinks();

// Keeps the reads made while it lives out of a recording: an owner that
// records what it makes of a connection's traffic runs the connection itself
// with the neutral links, so a played-back session needs no connection.
struct NetUnrecorded
{
    NetRecordLinks Saved;
    NetUnrecorded() : Saved(gNetRecordLinks) { NetResetRecordLinks(); }
    ~NetUnrecorded() { gNetRecordLinks = Saved; }
};
