#pragma once
// The replay manager: records a race as it runs and plays it back (instant
// replays). It exists while a race runs; a global pointer names it.

#include <cstdint>

struct ReplayManager
{
    uint8_t PlayingBack;
    uint8_t Recording;
    uint8_t UpdatedThisFrame;
    uint8_t Hold;             // playback holds on the current frame
    uint8_t Slow;             // playback steps the world one frame in four
    uint8_t SkipWorldStep;    // the world is not stepped this frame
    uint8_t NoRecord;         // do not start recording at the range end
    uint8_t Armed;
    int32_t RangeStart;       // world frames [start, end) are played back
    int32_t RangeEnd;
    int32_t MarkedFrame;
    uint8_t AtMarkedFrame;    // the world frame of the last update was the marked frame
    uint8_t Desynced;         // playback departed from its recording
    // STAND-IN: the recorded input channels; the compressed replay input stream replaces them.
    uint32_t InputValues[256];
    int32_t InputCount;
    int32_t InputCursor;
    // STAND-IN: the replay highlights replace this count of highlights and the last one added.
    int32_t HighlightCount;
    const char *LastHighlight;
    float LastHighlightWeight;

    // The replay side of a racing frame before the world step. worldFrame is
    // the world frame counter, realFrame the real frame counter.
    void PreUpdate(int32_t worldFrame, int32_t realFrame);
    // After the world step (or instead of it) in a racing frame.
    void PostUpdate();
    // Per-frame replay checksum state machine.
    void UpdateChecksumState();

    // The next recorded value while playing (0 otherwise, or when the
    // recording is exhausted); the channel and width are the writer's.
    uint32_t ReadInput(int bits, int channel);
    // Appends a value while recording; a full recording stops recording.
    void WriteInput(uint32_t value, int bits, int channel);

    // A moment worth showing in the instant replay, with its weight.
    void AddHighlight(const char *name, float weight);

    void StartPlayback();
    void StartRecording();
};

// Null while no race runs.
extern ReplayManager *TheReplayManager;
// A pending request to play an instant replay.
extern bool InstantReplayRequested;
