#pragma once
#include <cstdint>

// The input recorder's part in the completions. Recording, the status of the
// oldest read in flight is appended each time the service looks at it;
// replaying, the recorded status is used instead of the live one, so the game
// hears of every completion on the same service pass as in the recorded run
// (a recorded completion waits for the live read to end). The recorder lives
// above this library and installs these at start-up; unset, completions are
// reported as they happen.
struct QueuedFileRecorderLinks
{
    bool (*IsReplaying)();
    bool (*IsRecording)();
    // Replaying: the next recorded value of the channel.
    uint32_t (*Read)(int bits, int channel);
    // Recording: appends a value on the channel.
    void (*Write)(uint32_t value, int bits, int channel);
};
extern QueuedFileRecorderLinks gQueuedFileRecorderLinks;
