#pragma once
// The replay manager: records a race so that any stretch of it can be watched
// again, and plays such stretches back. It keeps snapshots of the whole game
// state at chosen moments (every 5 s for instant replay, spread over the race
// for the lap list, on demand), one compressed stream of every input that
// decides the simulation, and the option changes made from the pause menu.
// To replay, a snapshot is restored and the world runs again on the recorded
// input until it reaches the present, where it holds.
//
// One manager exists while a race runs; TheReplayManager names it and every
// reporter checks it before use.

#include "base/bList.h"
#include "race/replay/ReplayLinks.h"

#include <cstdint>

struct SnapshotStream;
struct bRepeat;

enum
{
    REPLAY_CHANNEL_JOYSTICK = 0,   // the frame's joystick events: count (8), codes (19)
    REPLAY_CHANNEL_TIMESTEP = 1,   // the frame's step count in 1/1800 s (8)
    REPLAY_CHANNEL_CHECKSUM = 2,   // 8-bit world checksum
    REPLAY_CHANNEL_UNUSED = 3,
    REPLAY_CHANNEL_STREAMER = 4,   // the section the track streamer requires (16)
    REPLAY_CHANNELS = 5,
    REPLAY_INPUT_BYTES = 262144,
    REPLAY_MAX_SNAPSHOT_FRAMES = 4096,
    REPLAY_MAX_OPTION_EVENTS = 256,
    REPLAY_SCRIPT_SLOTS = 32,
    REPLAY_INSTANT_TICKS = 300,    // 60 Hz ticks between instant replays
    REPLAY_MEASURE_PERIOD = 100,   // frames between measuring snapshots
    REPLAY_PREALLOCATED_STREAMS = 8,
    REPLAY_MEMORY_NEEDED = 1020736,
    REPLAY_NO_CHECKSUM_FRAME = 0x7FFFFFFF,
    REPLAY_MISMATCH_MESSAGE = 12,  // to the race coordinator
};

// The front-end message of playback reaching the present.
const uint32_t REPLAY_AT_PRESENT_MESSAGE = 0x7C8D5450u;

struct ReplayOptionEvent
{
    int32_t Kind;    // 0..3
    int32_t Frame;
    int32_t Player;
    int32_t Value;
};
static_assert(sizeof(ReplayOptionEvent) == 16, "an option event is 16 bytes");


struct ReplayManager
{
    int32_t Playing;           // this frame runs on recorded input
    int32_t Recording;         // this frame's input is recorded
    int32_t InputEnded;        // the recorded input ran out; reads give 0
    int32_t Desynced;          // a played-back frame's checksum differed
    int32_t UpdatedThisFrame;
    int32_t HoldAtPresent;     // playback reached the present and holds
    int32_t SlowMotion;        // quarter speed playback
    int32_t Frozen;            // the world is not stepped this frame
    int32_t Paused;            // the replay menu holds playback (frozen while playing)
    int32_t ChecksumFrame;
    int32_t ChecksumState;
    int32_t ScriptIndex;
    int32_t ScriptDelay;
    int32_t ScriptCount;
    uint16_t Script[REPLAY_SCRIPT_SLOTS];  // event type low byte, value high byte
    int32_t NextInstantReplayTick;
    int32_t StartFrame;        // -1 until recording starts
    int32_t PresentFrame;      // the frame after the last recorded one
    int32_t Overflow;          // a record area filled: recording stopped for good
    int32_t RaceEnded;         // the race ended: the recording closes there (what follows is not replayed)
    int32_t StartTime;
    int32_t EndTime;
    bRepeat *Input;            // 256 KB; null when recording did not start
    bool InputLent;            // the input belongs to the demo controller
    bTList<SnapshotStream> FreeStreams;
    bTList<SnapshotStream> UsedStreams;  // in the order taken
    SnapshotStream *CurrentStream;
    int32_t PreallocatedStreams;
    int32_t MaxInstantReplays;
    int32_t Reserved;
    int32_t MaxLapSnapshots;
    int32_t MaxHighlights;
    int32_t InstantReplayCount;
    int32_t LapSnapshotCount;
    int32_t HighlightCount;
    float LapInterval;
    int32_t LastSnapshotFrame;
    int32_t SnapshotFrameCount;
    int32_t SnapshotFrameCursor;
    int32_t LargestSnapshot;
    int32_t SnapshotFrames[REPLAY_MAX_SNAPSHOT_FRAMES];
    int32_t JoylogPosition;
    int32_t OptionEventCount;
    int32_t OptionEventCursor;
    ReplayOptionEvent OptionEvents[REPLAY_MAX_OPTION_EVENTS];

    // Empty lists, nothing recorded. With the demo controller active, takes
    // its loaded input and snapshots.
    ReplayManager();
    // Frees the streams it owns; loaded snapshots and lent input go back to
    // the demo controller.
    ~ReplayManager();
    ReplayManager(const ReplayManager &) = delete;
    ReplayManager &operator=(const ReplayManager &) = delete;

    // When the race first becomes racing: sets up the input stream and the
    // snapshot streams (not in free roam, game mode 7, online or split screen).
    void StartRecording();
    // Before the joystick pump and the world step of a racing frame: decides
    // whether this frame records, plays or neither, and takes the due snapshots.
    void Update();
    // After the world step of the same frame.
    void PostUpdate();
    // Once a frame: the automated checksum run of a played-back joylog.
    void UpdateChecksumScript();

    SnapshotStream *TakeSnapshot(const char *name);
    void RestoreSnapshot(SnapshotStream *stream);
    // The whole game state, or only the manager's own for "REPLAY_MANAGER_STATE".
    void SerializeState(SnapshotStream *stream);
    // Block "ReplayManager". A read block with more frames or option events
    // than the tables hold is refused (the stream fails, the tables stay empty).
    void DoSnapshot(SnapshotStream *stream);

    SnapshotStream *FindSnapshot(const char *name, int n);
    SnapshotStream *GetSnapshot(int n);
    void ReleaseSnapshot(SnapshotStream *stream);
    int ReleaseSnapshotByName(const char *name);
    // Moves the used streams of that name, by creation frame, to the end.
    void SortSnapshots(const char *name);

    void AddHighlightScore(float score, const char *reason);
    void Invalidate() { AddHighlightScore(-99.0f, "Invalidate"); }
    void RecordOptionEvent(int kind, int player, int value, bool coalesce);

    // The next recorded value while playing (0 otherwise, or once exhausted).
    uint32_t ReadInput(int bits, int channel);
    // Appends a value while recording; a nearly full stream ends recording.
    void WriteInput(uint32_t value, int bits, int channel);
    // Every player finished and the post-race screens come: the recording ends at this present, and
    // the world goes on from it unrecorded. A replay then plays up to the race's end and holds there.
    void MarkRaceEnd();
    // The input stream filled up: recording stops for the rest of the race.
    void StopRecordingOnOverflow();

    // A race started from a recording: its snapshots join the used streams
    // and are restored.
    void BeginFromRecordedRace();

    // The frame's world time step in seconds for frameStep seconds of real
    // frame: recorded on the time-step channel, or read back while playing.
    float GetReplayTimeStep(float frameStep);
    // The world checksum of a frame: recorded, or compared while playing; a
    // difference flags the desync and is reported (false).
    bool CheckWorldChecksum(uint8_t checksum);

  private:
    SnapshotStream *TakeFreeStream();
    void UpdateInstantReplays();
    void UpdateLapSnapshots();
    void UpdatePeriodicSnapshots();
    void ApplyOptionEvents();
    void AppendLoadedSnapshots(bTList<SnapshotStream> *loaded);
};

// Null while no race runs.
extern ReplayManager *TheReplayManager;
