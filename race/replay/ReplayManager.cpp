/*
 * Decides for each racing frame whether input is recorded or read back, and keeps the snapshots
 * from which playback can start. Update raises Recording or Playing by comparing the world's frame
 * counter with StartFrame and PresentFrame; the input calls made before PostUpdate then write to
 * or read from one shared stream, and PostUpdate lowers the flag and moves the present on.
 * Snapshot streams travel between FreeStreams and UsedStreams, and SerializeState is the common
 * path for taking, measuring and restoring them. After a restore has turned the frame counter
 * back, the next Update finds it before the present and chooses playback.
 */
#include "race/replay/ReplayManager.h"
#include "race/RaceLinks.h"

#include "base/MemoryPool.h"
#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "base/bRandom.h"
#include "race/replay/DemoController.h"
#include "race/replay/Joylog.h"
#include "race/replay/JoystickEventPump.h"
#include "race/coordinator/RaceCoordinator.h"
#include "race/rules/RaceParameters.h"
#include "race/replay/ReplayStreams.h"
#include "race/replay/bRepeat.h"
#include "input/JoystickEvent.h"
#include "runstate/FrameClock.h"

#include <cstring>

ReplayManager *TheReplayManager = nullptr;

static const int32_t kRepeatBits[REPLAY_CHANNELS] = {8, 4, 0, 8, 8};
// Indexed by channel. The time-step entry is also what GetReplayTimeStep uses once the input has
// run out: a count of 1, or 1/1800 s.
static const int32_t kDefaults[REPLAY_CHANNELS] = {0, 1, 0, 0, 0};

static int32_t Frame() { return gWorldTime.FrameCounter; }
static bool IsNamed(const SnapshotStream *s, const char *name) { return strcmp(s->Name, name) == 0; }

ReplayManager::ReplayManager()
    : Playing(0), Recording(0), InputEnded(0), Desynced(0), UpdatedThisFrame(0), HoldAtPresent(0), SlowMotion(0),
      Frozen(0), Paused(0), ChecksumFrame(REPLAY_NO_CHECKSUM_FRAME), ChecksumState(0), ScriptIndex(0), ScriptDelay(0),
      ScriptCount(0), Script(), NextInstantReplayTick(0), StartFrame(-1), PresentFrame(-1), Overflow(0), RaceEnded(0),
      StartTime(0), EndTime(0), Input(nullptr), InputLent(false), CurrentStream(nullptr), PreallocatedStreams(0),
      MaxInstantReplays(0), Reserved(0), MaxLapSnapshots(0), MaxHighlights(0), InstantReplayCount(0),
      LapSnapshotCount(0), HighlightCount(0), LapInterval(15.0f), LastSnapshotFrame(-1), SnapshotFrameCount(0),
      SnapshotFrameCursor(0), LargestSnapshot(0), SnapshotFrames(), JoylogPosition(0), OptionEventCount(0),
      OptionEventCursor(0), OptionEvents()
{
    DemoController &demo = TheDemoController;
    if (demo.Active)
    {
        // Clearing the controller's pointer leaves one holder of the input. InputLent remembers
        // that the destructor must hand it back, and a non-null Input makes StartRecording keep
        // its contents instead of setting up a new stream.
        Input = demo.LoadedInput;
        InputLent = Input != nullptr;
        demo.LoadedInput = nullptr;
        AppendLoadedSnapshots(&demo.LoadedSnapshots);
    }
}

ReplayManager::~ReplayManager()
{
    DemoController &demo = TheDemoController;
    bool loaded = false;
    while (SnapshotStream *s = UsedStreams.RemoveHead())
    {
        // The flag stays up once a loaded stream is met: that stream and those after it go to the
        // demo controller, while the ones before it are freed.
        loaded = loaded || s->Loaded != 0;
        if (loaded)
            demo.LoadedSnapshots.AddTail(s);
        else
            FreeReplayStream(s);
    }
    while (SnapshotStream *s = FreeStreams.RemoveHead()) FreeReplayStream(s);
    if (InputLent)
        demo.LoadedInput = Input;
    else if (Input != nullptr)
        bFree(Input);
    Input = nullptr;
    if (TheReplayManager == this) TheReplayManager = nullptr;
}

void ReplayManager::AppendLoadedSnapshots(bTList<SnapshotStream> *loaded)
{
    while (SnapshotStream *s = loaded->RemoveHead()) UsedStreams.AddTail(s);
}

// Frees what StartRecording set up: the race then runs without recording.
static void AbandonRecording(ReplayManager *r)
{
    while (SnapshotStream *s = r->FreeStreams.RemoveHead()) FreeReplayStream(s);
    if (r->Input != nullptr && !r->InputLent) bFree(r->Input);
    r->Input = nullptr;
    r->InputLent = false;
    r->PreallocatedStreams = r->MaxInstantReplays = r->Reserved = r->MaxLapSnapshots = r->MaxHighlights = 0;
    // With StartFrame at -1, TakeSnapshot refuses and RecordOptionEvent logs nothing, while a
    // later StartRecording may try again.
    r->StartFrame = r->PresentFrame = -1;
}

void ReplayManager::StartRecording()
{
    const RaceParameters &race = TheRaceParameters;
    // A second call during the same recording ends here. BeginFromRecordedRace puts StartFrame
    // back to -1 to get past this test.
    if (StartFrame != -1 || race.GameMode == 0 || race.GameMode == 7 || race.GameMode == 5 || race.NumPlayers == 2)
        return;
    // Start and present are the same frame at first, so an Update on this frame already matches
    // PresentFrame and records.
    StartFrame = PresentFrame = Frame();
    StartTime = EndTime = gWorldTime.Ticks4000;
    PreallocatedStreams = REPLAY_PREALLOCATED_STREAMS;
    // Two instant replays and five lap snapshots use seven of the eight preallocated streams,
    // leaving one for snapshots taken on demand. With no highlights allowed, UpdateInstantReplays
    // promotes nothing.
    MaxInstantReplays = 2;
    Reserved = 0;
    MaxLapSnapshots = 5;
    MaxHighlights = 0;
    // The main pool grows on demand, so its free count says nothing; what
    // decides is whether the blocks can be had.
    if (Input == nullptr)
    {
        Input = static_cast<bRepeat *>(bMalloc(REPLAY_INPUT_BYTES, 0));
        InputLent = false;
        if (Input == nullptr || !Input->Init(REPLAY_INPUT_BYTES, REPLAY_CHANNELS, 0))
        {
            AbandonRecording(this);
            return;
        }
        for (int i = 0; i < REPLAY_CHANNELS; i++)
        {
            Input->Channels()[i].RepeatBits = kRepeatBits[i];
            Input->Channels()[i].DefaultValue = kDefaults[i];
        }
    }
    Overflow = 0;
    for (int i = 0; i < PreallocatedStreams; i++)
    {
        SnapshotStream *s = NewReplayStream(REPLAY_STREAM_BYTES);
        if (s == nullptr)
        {
            AbandonRecording(this);
            return;
        }
        FreeStreams.AddTail(s);
    }
    // UpdateChecksumScript compares the frame with this value less one, so the script stays idle
    // until a real frame is set.
    ChecksumFrame = REPLAY_NO_CHECKSUM_FRAME;
}

void ReplayManager::Update()
{
    const int32_t frame = Frame();
    if (Input != nullptr)
    {
        // An active demo plays whatever the frame. Otherwise only the present itself can record;
        // after an overflow or the race's end neither flag is raised there, PresentFrame stays
        // put, and the frames beyond it match no branch.
        if (TheDemoController.Active)
            Playing = 1;
        else if (frame == PresentFrame)
        {
            if (HoldAtPresent)
                Playing = 1;
            else if (!Overflow && !RaceEnded)
                Recording = 1;
        }
        else if (StartFrame <= frame && frame < PresentFrame)
            Playing = 1;
    }
    if (Recording)
    {
        // Snapshots come before this frame's input is written, so playback from one of them begins
        // by reading this very frame's values.
        UpdateInstantReplays();
        if (Recording) UpdateLapSnapshots();
    }
    if (Playing)
    {
        if (HoldAtPresent || Paused)
            Frozen = 1;
        else
            Frozen = SlowMotion && TheFrameClock.RealFrameCounter % 4 != 0 ? 1 : 0;
        // Slow motion lets the world step on one real frame in four: with the counter at 8 it
        // steps, at 9, 10 and 11 it is frozen.
        ApplyOptionEvents();
    }
    UpdatePeriodicSnapshots();
    // Must follow every step above that can take or measure a snapshot, because LastSnapshotFrame
    // tells the controller whether one was made on this frame.
    TheDemoController.Update(LastSnapshotFrame == frame);
    UpdatedThisFrame = 1;
}

void ReplayManager::PostUpdate()
{
    const int32_t frame = Frame();
    UpdatedThisFrame = 0;
    if (Recording)
    {
        // The counter must still name the frame just recorded: 500 gives a present of 501, which
        // the next Update has to meet for recording to go on.
        PresentFrame = frame + 1;
        // The end of the step in 1/4000 s, rounded to nearest: a step of 1/60 s is 66.67 ticks and
        // adds 67.
        EndTime = gWorldTime.Ticks4000 + (int32_t)(gWorldTime.TimeStep * 4000.0f + 0.5f);
        Recording = 0;
    }
    else if (Playing)
    {
        Playing = 0;
        Frozen = 0;
        if (frame + 1 == PresentFrame)
        {
            // PresentFrame - 1 is the last recorded frame. With the hold set, Update answers the
            // present with frozen playback instead of recording.
            HoldAtPresent = 1;
            gReplayLinks.SendFrontEndMessage(REPLAY_AT_PRESENT_MESSAGE);
        }
    }
}

// Puts value 1 in the high byte, so a type of 5 becomes 0x0105. The type must fit the low byte; a
// bare type in the script carries value 0.
static uint16_t Pressed(int type) { return (uint16_t)(type | 1 << 8); }

// A state machine that moves at most one state a call: 0 waits for the trigger frame and queues
// menu input, 1 suspends the joylog, 2 and 3 watch the frame leave the present and come back, 4
// waits until the second script is used up and the race runs again. ScriptIndex is not advanced
// here.
void ReplayManager::UpdateChecksumScript()
{
    const int32_t frame = Frame();
    switch (ChecksumState)
    {
    case 0:
        if (JoylogIsPlaying() && frame == ChecksumFrame - 1)
        {
            const int mode = TheRaceParameters.GameMode;
            const int n = mode == 7 ? 2 : 3;
            int count = 0;
            Script[count++] = Pressed(JOY_EVENT_PAUSE);
            Script[count++] = 0;
            // Each move takes four slots, so the script is 2 + 4n + 1 long: 15 slots for three
            // moves, 11 for two. Nothing checks the writes, so any added step must keep the count
            // within REPLAY_SCRIPT_SLOTS.
            for (int i = 0; i < n; i++)
            {
                Script[count++] = Pressed(JOY_EVENT_FENG_PAD_RIGHT);
                Script[count++] = (uint16_t)JOY_EVENT_FENG_PAD_RIGHT;
                Script[count++] = 0;
                Script[count++] = 0;
            }
            Script[count++] = Pressed(JOY_EVENT_FENG_SELECT);
            ScriptCount = count;
            ScriptIndex = ScriptDelay = 0;
            ChecksumState = 1;
        }
        break;
    case 1:
        JoylogSuspendPlayback(true);
        ChecksumState = 2;
        break;
    case 2:
        if (frame != PresentFrame) ChecksumState = 3;
        break;
    case 3:
        if (frame == PresentFrame)
        {
            // Sets the next run 100 frames on, so a run at 500 is followed by one at 600. The old
            // checksum snapshots go back to the free list; a name that is not found is simply
            // passed over.
            ChecksumFrame += 100;
            ReleaseSnapshotByName("CHECKSUM0");
            ReleaseSnapshotByName("CHECKSUM1");
            ReleaseSnapshotByName("CHECKSUM2");
            ReleaseSnapshotByName("CHECKSUM3");
            int count = 0;
            Script[count++] = 0;
            Script[count++] = Pressed(JOY_EVENT_FENG_START);
            Script[count++] = (uint16_t)JOY_EVENT_FENG_START;
            for (int i = 0; i < 19; i++) Script[count++] = 0;
            Script[count++] = Pressed(JOY_EVENT_FENG_SELECT);
            ScriptCount = count;
            ScriptIndex = ScriptDelay = 0;
            ChecksumState = 4;
        }
        break;
    case 4:
        if (ScriptIndex >= ScriptCount && TheRaceCoordinator != nullptr && TheRaceCoordinator->State == RCSTATE_RACE_IN_PROGRESS)
        {
            // Playback of the joylog resumes only after the scripted events are used up, which
            // keeps the two sources from mixing.
            JoylogSuspendPlayback(false);
            ChecksumState = 0;
        }
        break;
    default:
        ChecksumState = 0;
        break;
    }
}

SnapshotStream *ReplayManager::TakeFreeStream()
{
    SnapshotStream *s = FreeStreams.RemoveHead();
    // Once the preallocated streams are in use, further ones are allocated during the race; null
    // means that memory ran out.
    return s != nullptr ? s : NewReplayStream(REPLAY_STREAM_BYTES);
}

SnapshotStream *ReplayManager::TakeSnapshot(const char *name)
{
    if (StartFrame < 0) return nullptr;
    SnapshotStream *s = TakeFreeStream();
    if (s == nullptr) return nullptr;
    UsedStreams.AddTail(s);
    s->Init(name);
    const int32_t frame = Frame();
    // Notes the frame so that UpdatePeriodicSnapshots can repeat the write pass there during
    // playback. Snapshots taken away from the present are not noted, and a full table loses only
    // the note, not the snapshot.
    if (frame == PresentFrame && SnapshotFrameCount < REPLAY_MAX_SNAPSHOT_FRAMES) SnapshotFrames[SnapshotFrameCount++] = frame;
    LastSnapshotFrame = frame;
    s->Start(SNAPSHOT_WRITE);
    SerializeState(s);
    s->Finish();
    if (s->Size > LargestSnapshot) LargestSnapshot = s->Size;
    // Reaching the capacity counts as overflow, so even an exact fit is refused and the stream is
    // returned to the free list. The noted frame stays, since the write pass has run and playback
    // must still repeat it.
    if (s->Position < s->Capacity) return s;
    UsedStreams.Remove(s);
    FreeStreams.AddTail(s);
    return nullptr;
}

void ReplayManager::RestoreSnapshot(SnapshotStream *stream)
{
    if (stream == nullptr) return;
    stream->Start(SNAPSHOT_READ);
    SerializeState(stream);
    stream->Finish();
    // Frame() is read after the restore, so this is the restored frame. It keeps the noted-frame
    // search in UpdatePeriodicSnapshots from measuring that frame once more.
    LastSnapshotFrame = Frame();
    InputEnded = 0;
    gRaceSceneLinks.ClearRecentCameraTracks();
    gReplayLinks.OnSnapshotRestored();
}

void ReplayManager::SerializeState(SnapshotStream *stream)
{
    CurrentStream = stream;
    // The manager's own state is kept out of game snapshots: if a restore also turned PresentFrame
    // back, no recorded frames would be left ahead to play.
    if (IsNamed(stream, "REPLAY_MANAGER_STATE"))
        DoSnapshot(stream);
    else
    {
        // The same calls in the same order serve writing, reading and hashing, so moving or adding
        // one changes the layout of stored snapshots.
        gReplayLinks.SnapshotRaceParameters(stream);
        if (Input != nullptr)
            Input->DoSnapshot(stream, (stream->IsWriting() || stream->IsHashing()) && Frame() == PresentFrame);
        gReplayLinks.SnapshotRaceCoordinator(stream);
        SnapshotJoystickState(stream);
    }
    CurrentStream = nullptr;
}

// -1 (none) or a frame the world clock may be restored to.
static bool IsRestorableFrame(int32_t frame) { return frame >= -1 && frame <= WORLD_MAX_RESTORED_FRAME_COUNTER; }

void ReplayManager::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("ReplayManager");
    stream->Value32(&StartFrame);
    stream->Value32(&PresentFrame);
    stream->Value32(&SnapshotFrameCount);
    // The frames are compared with the world's frame counter and counted on
    // from: they are refused outside what the world clock can restore.
    if (stream->IsReading() && (!IsRestorableFrame(StartFrame) || !IsRestorableFrame(PresentFrame) ||
                                SnapshotFrameCount < 0 || SnapshotFrameCount > REPLAY_MAX_SNAPSHOT_FRAMES))
    {
        // Refused before the count drives the loop below: a count of 5000 would run past the 4096
        // entries. Zero counts and frames of -1 leave the manager as if nothing had been recorded.
        StartFrame = PresentFrame = -1;
        SnapshotFrameCount = 0;
        OptionEventCount = 0;
        stream->Fail();
        stream->EndBlock();
        return;
    }
    for (int i = 0; i < SnapshotFrameCount; i++) stream->Value32(&SnapshotFrames[i]);
    stream->Value32(&OptionEventCount);
    if (stream->IsReading() && (OptionEventCount < 0 || OptionEventCount > REPLAY_MAX_OPTION_EVENTS))
    {
        // The snapshot frames were already accepted, but they are dropped too, so a failed read
        // leaves no half-filled record.
        StartFrame = PresentFrame = -1;
        SnapshotFrameCount = 0;
        OptionEventCount = 0;
        stream->Fail();
        stream->EndBlock();
        return;
    }
    for (int i = 0; i < OptionEventCount; i++) stream->Bytes(&OptionEvents[i], (int)sizeof(ReplayOptionEvent));
    if (!stream->IsReading()) JoylogPosition = JoylogCapturePosition();
    stream->Value32(&JoylogPosition);
    stream->EndBlock();
    // The cursors are not part of the block. One left from a longer table, say 9 with 4 entries
    // now, would point past the end and goes back to 0.
    if (SnapshotFrameCursor >= SnapshotFrameCount) SnapshotFrameCursor = 0;
    if (OptionEventCursor >= OptionEventCount) OptionEventCursor = 0;
}

SnapshotStream *ReplayManager::FindSnapshot(const char *name, int n)
{
    // Only streams of that name count down n, and the walk follows list order, so n = 1 in A, B, A
    // gives the third stream. A negative n finds nothing.
    for (SnapshotStream *s = UsedStreams.GetHead(); s != UsedStreams.EndOfList(); s = s->GetNext())
        if (IsNamed(s, name) && n-- == 0) return s;
    return nullptr;
}

SnapshotStream *ReplayManager::GetSnapshot(int n)
{
    for (SnapshotStream *s = UsedStreams.GetHead(); s != UsedStreams.EndOfList(); s = s->GetNext())
        if (n-- == 0) return s;
    return nullptr;
}

void ReplayManager::ReleaseSnapshot(SnapshotStream *stream)
{
    if (stream == nullptr) return;
    // The memory is kept for TakeFreeStream to fill again, so pointers to the stream must be
    // dropped. Counts such as LapSnapshotCount are the caller's to adjust.
    stream->Remove();
    FreeStreams.AddTail(stream);
}

int ReplayManager::ReleaseSnapshotByName(const char *name)
{
    SnapshotStream *s = FindSnapshot(name, 0);
    if (s == nullptr) return 0;
    ReleaseSnapshot(s);
    return 1;
}

void ReplayManager::SortSnapshots(const char *name)
{
    bTList<SnapshotStream> sorted;
    SnapshotStream *s = UsedStreams.GetHead();
    while (s != UsedStreams.EndOfList())
    {
        // Read before s is unlinked, because Remove takes it out of the list being walked.
        SnapshotStream *next = s->GetNext();
        if (IsNamed(s, name))
        {
            s->Remove();
            // After every stream of an equal or earlier frame: equal frames keep their order.
            SnapshotStream *at = sorted.GetTail();
            while (at != sorted.EndOfList() && at->CreatedFrame > s->CreatedFrame) at = at->GetPrev();
            // The walk starts from the latest stream and stops at the first that is not later;
            // with frames 300, 100, 300 the result is 100, 300, 300.
            sorted.AddAfter(at, s);
        }
        s = next;
    }
    while (SnapshotStream *t = sorted.RemoveHead()) UsedStreams.AddTail(t);
}

void ReplayManager::AddHighlightScore(float score, const char *)
{
    if (!Recording) return;
    for (SnapshotStream *s = UsedStreams.GetHead(); s != UsedStreams.EndOfList(); s = s->GetNext())
        if (IsNamed(s, "INSTANT_REPLAY")) s->Score += score;
}

void ReplayManager::RecordOptionEvent(int kind, int player, int value, bool coalesce)
{
    // Recording is not asked for, since it is up only between Update and PostUpdate and a menu
    // change may come outside that span. The option is applied below whether or not it was logged.
    if (StartFrame != -1 && !Overflow && !RaceEnded && Input != nullptr)
    {
        const int32_t frame = Frame();
        ReplayOptionEvent *last = OptionEventCount > 0 ? &OptionEvents[OptionEventCount - 1] : nullptr;
        // Repeated changes within one frame keep just the last value: 3, 4, 5 leave one event with
        // 5. Only the newest event is compared, so a change of another kind in between starts a
        // new entry.
        if (coalesce && last != nullptr && last->Frame == frame && last->Kind == kind && last->Player == player)
            last->Value = value;
        else if (OptionEventCount >= REPLAY_MAX_OPTION_EVENTS)
            Overflow = 1;
        else
            OptionEvents[OptionEventCount++] = {kind, frame, player, value};
    }
    gReplayLinks.ApplyOptionEvent(kind, player, value);
}

void ReplayManager::ApplyOptionEvents()
{
    if (OptionEventCount <= 0) return;
    const int32_t frame = Frame();
    // Starts from the last position, steps back to an event before this frame, then goes forward
    // and applies those of this frame. With events at 10, 20, 20, 30, the cursor on 30 and frame
    // 20, it backs up to 10, applies both at 20 and rests on the second. This relies on the events
    // being in frame order.
    int c = OptionEventCursor;
    if (c < 0 || c >= OptionEventCount) c = 0;
    while (c > 0 && OptionEvents[c].Frame >= frame) c--;
    int last = c;
    for (; c < OptionEventCount && OptionEvents[c].Frame <= frame; c++)
    {
        last = c;
        const ReplayOptionEvent &e = OptionEvents[c];
        if (e.Frame == frame) gReplayLinks.ApplyOptionEvent(e.Kind, e.Player, e.Value);
    }
    OptionEventCursor = last;
}

uint32_t ReplayManager::ReadInput(int bits, int channel)
{
    if (!Playing || InputEnded || Input == nullptr) return 0;
    uint32_t value = Input->Read(bits, channel);
    // The value of the read that ran out is still returned, so callers for which it matters test
    // InputEnded afterwards.
    if (Input->Exhausted) InputEnded = 1;
    // A stream from a file may hold a wider record where this read expects
    // bits: the value is cut to them, so a count or a step stays in its range.
    if (bits < 32) value &= bits <= 0 ? 0u : (1u << bits) - 1u;
    return value;
}

void ReplayManager::WriteInput(uint32_t value, int bits, int channel)
{
    if (!Recording || Input == nullptr) return;
    if (!Input->Write(value, bits, channel)) StopRecordingOnOverflow();
}

// The frame under way is still recorded to its end; the next Update on the present then declines
// to record.
void ReplayManager::MarkRaceEnd() { RaceEnded = 1; }

void ReplayManager::StopRecordingOnOverflow()
{
    // With the flag down, PostUpdate leaves PresentFrame on this frame, so playback ends before
    // the frame whose input is only partly written.
    Recording = 0;
    Overflow = 1;
}

void ReplayManager::BeginFromRecordedRace()
{
    AppendLoadedSnapshots(&JoylogLoadedSnapshots());
    if (SnapshotStream *state = FindSnapshot("REPLAY_MANAGER_STATE", 0)) RestoreSnapshot(state);
    StartFrame = -1;
    StartRecording();
    // Restored after StartRecording because SerializeState reads the input part only when an input
    // stream exists.
    if (SnapshotStream *race = FindSnapshot("REPLAY_RACE_SNAPSHOT", 0)) RestoreSnapshot(race);
}

float ReplayManager::GetReplayTimeStep(float frameStep)
{
    static float sCarriedWait;
    // The step is rounded to whole 1/1800 s and capped to fit 8 bits: 1/60 s gives 30, and 255 is
    // about 0.142 s. The returned step is computed from this count in live frames as well, so
    // playback gets exactly the same float.
    int32_t count = (int32_t)(frameStep * 1800.0f + 0.5f);
    if (count > 255) count = 255;
    if (count < 0) count = 0;
    if (Recording)
        WriteInput((uint32_t)count, 8, REPLAY_CHANNEL_TIMESTEP);
    else if (Playing)
    {
        count = (int32_t)ReadInput(8, REPLAY_CHANNEL_TIMESTEP);
        if (InputEnded) count = kDefaults[REPLAY_CHANNEL_TIMESTEP];
    }
    const float dt = (float)count / 1800.0f;
    if (Playing && !SlowMotion && !HoldAtPresent)
    {
        // Playback keeps to real time: a frame quicker than its recorded step waits the rest.
        const float d = dt - frameStep + sCarriedWait;
        // A recorded step of 16.7 ms against a real frame of 10 ms waits 6.7 ms. If the next
        // frame's time includes that wait, it measures 16.7 ms, and adding the carried wait gives
        // 6.7 ms again instead of 0. The wait is capped at 30 ms and blocks the thread.
        if (d > 0.0f)
        {
            sCarriedWait = d < 0.03f ? d : 0.03f;
            const uint32_t start = bGetTicker();
            while (bGetTickerDifference(start, bGetTicker()) < sCarriedWait * 1000.0f) {}
        }
        else
            sCarriedWait = 0.0f;
    }
    return dt;
}

bool ReplayManager::CheckWorldChecksum(uint8_t checksum)
{
    // InputEnded is tested again after the read because that read may be the one that runs out,
    // and its value is then no checksum to compare.
    if (Recording)
        WriteInput(checksum, 8, REPLAY_CHANNEL_CHECKSUM);
    else if (Playing && !InputEnded && (uint8_t)ReadInput(8, REPLAY_CHANNEL_CHECKSUM) != checksum && !InputEnded)
    {
        Desynced = 1;
        if (TheRaceCoordinator != nullptr) TheRaceCoordinator->QueueMessage(REPLAY_MISMATCH_MESSAGE, 0);
        gReplayLinks.ReturnMenuToPresent();
        return false;
    }
    return true;
}

void ReplayManager::UpdatePeriodicSnapshots()
{
    const int32_t frame = Frame();
    // Multiples of 100 are measured while recording and while playing; the search below adds the
    // frames noted by TakeSnapshot, for playback only.
    bool measure = (Recording || Playing) && frame % REPLAY_MEASURE_PERIOD == 0;
    if (!measure && Playing && !Frozen && frame != LastSnapshotFrame)
    {
        int i = SnapshotFrameCursor;
        // The cursor helps only while frames move forward. With 40, 90 and 150 noted and the
        // cursor on 90, frame 150 is sought from there, but frame 40 restarts at the first entry.
        if (i < 0 || i >= SnapshotFrameCount || SnapshotFrames[i] >= frame) i = 0;
        for (; i < SnapshotFrameCount; i++)
        {
            if (SnapshotFrames[i] == frame)
            {
                SnapshotFrameCursor = i;
                measure = true;
                break;
            }
        }
    }
    if (!measure) return;
    // Recording and playback run every write-side effect of a snapshot (the
    // quantised floats) at the same frames.
    static SnapshotStream sMeasure;
    sMeasure.Init("DUMMY_SNAPSHOT");
    LastSnapshotFrame = frame;
    sMeasure.Start(SNAPSHOT_WRITE);
    SerializeState(&sMeasure);
    sMeasure.Finish();
}

void ReplayManager::UpdateLapSnapshots()
{
    const float elapsed = (float)(gWorldTime.Ticks4000 - StartTime) * 0.00025f;
    while ((float)LapSnapshotCount * LapInterval <= elapsed)
    {
        if (LapSnapshotCount < MaxLapSnapshots)
        {
            // A failed snapshot leaves the count alone, so it is tried again on the next recorded
            // frame.
            if (TakeSnapshot("LAP_SNAPSHOT") != nullptr) LapSnapshotCount++;
            return;
        }
        // Thins the list instead of ending it. Five snapshots at 0, 15, 30, 45 and 60 s are full
        // at 75 s: the interval becomes 30, those at 15 and 45 are released, and with three left
        // the next is due at 90 s.
        LapInterval *= 2.0f;
        bool second = false;
        SnapshotStream *s = UsedStreams.GetHead();
        while (s != UsedStreams.EndOfList())
        {
            SnapshotStream *next = s->GetNext();
            if (IsNamed(s, "LAP_SNAPSHOT"))
            {
                if (second)
                {
                    ReleaseSnapshot(s);
                    LapSnapshotCount--;
                }
                second = !second;
            }
            s = next;
        }
        // Ends the loop when thinning released nothing, as with a limit of 1, where the only
        // snapshot is the one kept.
        if (LapSnapshotCount >= MaxLapSnapshots) return;
    }
}

void ReplayManager::UpdateInstantReplays()
{
    if (gWorldTime.Ticks60 < NextInstantReplayTick) return;
    NextInstantReplayTick = gWorldTime.Ticks60 + REPLAY_INSTANT_TICKS;
    // The limit is met by giving up the oldest first. With two kept and one taken every 5 s, the
    // older is between 5 and 10 s old.
    if (InstantReplayCount >= MaxInstantReplays && InstantReplayCount > 0)
    {
        SnapshotStream *q = FindSnapshot("INSTANT_REPLAY", 0);
        // Streams can be released by name without this count being told, so a missing one resets
        // it.
        if (q == nullptr)
            InstantReplayCount = 0;
        else
        {
            SnapshotStream *chosen = nullptr;
            for (int k = 0; k < MaxHighlights; k++)
            {
                SnapshotStream *h = FindSnapshot("HIGHLIGHT_SNAPSHOT", k);
                if (h == nullptr)
                {
                    chosen = nullptr;
                    break;
                }
                // A highlight stamped after q was created covers part of the same stretch, so it
                // is the one to compete with q; failing that, the lowest score is. A free slot
                // leaves chosen null.
                if (h->StampTime > q->CreatedTime)
                {
                    chosen = h;
                    break;
                }
                if (chosen == nullptr || h->Score < chosen->Score) chosen = h;
            }
            if (q->Score > 0.0f && MaxHighlights > 0 && (chosen == nullptr || chosen->Score < q->Score))
            {
                if (chosen != nullptr && (HighlightCount == MaxHighlights || chosen->StampTime > q->CreatedTime))
                {
                    ReleaseSnapshot(chosen);
                    HighlightCount--;
                }
                // Promotion renames the stream where it stands in the used list; no state is
                // copied.
                strncpy(q->Name, "HIGHLIGHT_SNAPSHOT", SNAPSHOT_NAME_LENGTH - 1);
                q->StampTime = gWorldTime.Ticks4000;
                q->StampFrame = Frame();
                InstantReplayCount--;
                HighlightCount++;
            }
            else
            {
                ReleaseSnapshot(q);
                InstantReplayCount--;
            }
        }
    }
    // The next tick was already set above, so a failed snapshot is not tried again for another 5
    // s.
    if (InstantReplayCount < MaxInstantReplays && TakeSnapshot("INSTANT_REPLAY") != nullptr) InstantReplayCount++;
}
