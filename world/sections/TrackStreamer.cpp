/*
 * Keeps the track sections around up to two positions in a fixed arena. Update finds the section
 * under each position and rebuilds the wanted list when one changes; Service then steps a phase
 * machine that alternates allocating and loading, first for textures, then geometry, then the
 * rest. A section goes from not resident through allocated, reading and loaded to active, and its
 * chunks are in the world only in that last state. The section table and the groups are used in
 * place from loaded chunks. Arena memory lent to other code pauses the phases until it is
 * returned.
 */
#include "world/sections/TrackStreamer.h"

#include "base/Allocator.h"
#include "base/SnapshotStream.h"
#include "base/UserMemoryLinks.h"
#include "base/WorldTime.h"
#include "base/bPrintf.h"
#include "base/bString.h"
#include "base/core/PrintChannels.h"
#include "base/files/ChunkLoader.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/ResourceFileCheck.h"
#include "base/files/bChunk.h"
#include "base/files/bFile.h"
#include "world/sections/SectionNumber.h"
#include "world/TrackInfo.h"
#include "world/paths/TrackPathManager.h"
#include "world/sections/VisibleSectionManager.h"
#include "world/WorldChunkData.h"
#include "world/WorldLinks.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// The one instance. The read callbacks and the user memory links carry no streamer pointer, so
// they reach it by this name.
TrackStreamer TheTrackStreamer;

// Indexed by the phase value, so the order must follow the phase constants. RunPhases also relies
// on that order: idle is 0, allocating phases are odd and the loading phase after each is even.
static const char *const kPhaseNames[] = {
    "LOADING_IDLE",
    "ALLOCATING_TEXTURE_SECTIONS",
    "LOADING_TEXTURE_SECTIONS",
    "ALLOCATING_GEOMETRY_SECTIONS",
    "LOADING_GEOMETRY_SECTIONS",
    "ALLOCATING_REGULAR_SECTIONS",
    "LOADING_REGULAR_SECTIONS",
};

// A value outside the table gives "?" instead of reading past its end.
const char *GetStreamerPhaseName(int phase)
{
    return phase >= 0 && phase <= LOADING_REGULAR_SECTIONS ? kPhaseNames[phase] : "?";
}

// The input-log and replay channels of the collision entry.
static const int kJoylogChannelTrackStreamer = 9;
static const int kReplayChannelTrackStreamer = 4;
// Speed above which the look-ahead stays at the position (400 mph).
static const float kLookAheadSpeedLimit = 178.81091f;
// Slack kept above the bytes an allocation phase wants before dropping stops.
static const int kAllocationSlack = 16384;
// Saved wanted mask of a dropped section (Marks bits 4 and 5).
static const int kSavedMaskShift = 4;
// Both position bits shifted by four: 3 << 4 is 0x30, and a wanted mask of 2 is kept as 0x20.
// DropVictim stores it here and RestoreDropped takes it back.
static const uint8_t kSavedMaskBits = 0x30;
// The marks a new track load keeps: the refusals and what has been said of them.
static const uint8_t kLastingMarks = SECTION_MARK_REFUSED | SECTION_MARK_REPORTED | SECTION_MARK_FAILED;

// Section number -> index in the table (-1 none), first record of a number.
static int32_t sSectionIndex[SECTION_NUMBER_LIMIT];

static void CheckStreamingRecords(TrackStreamer *t);

// ---------------------------------------------------------------------------
// Section kinds

static int Letter(int number)
{
    // The hundreds of a section number pick its letter and the remainder its place within the
    // letter: 305 is letter 3, place 5.
    return number / 100;
}

// The whole block of a hundred counts as geometry, the base number included; code that treats the
// base differently compares against it directly.
static bool IsGeometrySection(int number)
{
    return Letter(number) == STREAMER_GEOMETRY_BASE / 100;
}

static bool IsTextureSection(int number)
{
    return Letter(number) == STREAMER_TEXTURE_BASE / 100;
}

// Allocated and reading sections own memory but are not resident. LoadedCount follows this test:
// CompleteSection raises it and FreeSectionMemory lowers it, so an active section still counts as
// loaded.
static bool IsResident(const TrackStreamingSection *s)
{
    return s->State == SECTION_LOADED || s->State == SECTION_ACTIVE;
}

static uint8_t *SectionMemory(const TrackStreamingSection *s)
{
    return s->Memory.Get();
}

// Returns a shared static buffer which the next call overwrites, so two results cannot be used
// side by side.
static const char *SectionName(const TrackStreamingSection *s)
{
    static char sName[32];
    bSNPrintf(sName, (int)sizeof(sName), "STREAM %s", FormatSectionNumber(s->SectionNumber));
    return sName;
}

// The format must hold two %s, first for the reason and then for the formatted section number.
static void Report(const char *format, const char *what, int number)
{
    std::fprintf(stderr, format, what, FormatSectionNumber(number));
    std::fflush(stderr);
}

// ---------------------------------------------------------------------------
// Construction and set-up

TrackStreamer::TrackStreamer()
{
    std::memset((void *)this, 0, sizeof(*this));
    // A zeroed Source would mean car 0, because ComputeSection takes 0 and up as a car to follow;
    // -1 means the position stands on its own.
    for (StreamingPosition &p : Positions)
        p.Source = -1;
    // -1 stands for a size not known. Left at zero, it would pass for an empty file, and records
    // would be reported as running past its end instead of being refused quietly.
    FileSizes[0] = FileSizes[1] = -1;
}

static void ClearPosition(StreamingPosition *p)
{
    std::memset((void *)p, 0, sizeof(*p));
    p->Source = -1;
}

// Starts a new track with stream file 1 named and file 0 left blank. The counts go to zero without
// a look at the section states, and neither memory nor chunks are released here, so sections of an
// earlier track have to be unloaded before the call.
void TrackStreamer::Init(const char *streamFileName)
{
    FileNames[0][0] = 0;
    bSafeStrCpy(FileNames[1], streamFileName != nullptr ? streamFileName : "", STREAMER_FILE_NAME);
    FileSizes[0] = -1;
    FileSizes[1] = FileNames[1][0] != 0 ? bFileSizeByName(FileNames[1]) : -1;
    Phase = LOADING_IDLE;
    LoadedCount = ReadsInFlight = ActiveCount = DeferredCount = 0;
    for (StreamingPosition &p : Positions)
        ClearPosition(&p);
    WantedCount = 0;
    DroppedCount = DroppedBytes = 0;
    MoreToAllocate = 0;
    PositionsChanged = 0;
    Busy = 0;
    Frozen = 0;
    Callback = nullptr;
    CallbackArgument = nullptr;
    std::memset(ExtraSections, 0, sizeof(ExtraSections));
    bSafeStrCpy(StatusText, "--", (int)sizeof(StatusText));
    for (int i = 0; i < SectionCount; i++)
    {
        Sections[i].WantedMask = 0;
        Sections[i].Marks &= kLastingMarks;
    }
    NeededRefused = 0;
    FirstNeededRefused = 0;
    FirstNeededRefusedWhy = nullptr;
    // File names and sizes have just changed, so the records are judged again: those refused
    // quietly for want of a file can be accepted now.
    CheckStreamingRecords(this);
}

// ---------------------------------------------------------------------------
// Record checks: a section whose file is not named, or whose bytes do not lie
// within its file (or could never fit the arena), is refused and never read. A
// group that does not lie within stream file 1, or whose members do not lie
// within it one after another, is not used: its members are read one by one.

// Why a section's record is refused, or null when it is sound. A record read
// before its stream file is named, or whose stream file has no size (missing:
// the region's loader names that file once), is refused without a reason of
// its own to say.
static const char *SectionRecordProblem(const TrackStreamer *t, const TrackStreamingSection *s, char *text, int size)
{
    if (s->FileIndex < 0 || s->FileIndex > 1)
        return "its record names no stream file";
    const int64_t fileSize = t->FileSizes[s->FileIndex];
    // The empty text tells CheckStreamingRecords to refuse the section without a message, and
    // without the reported mark.
    if (t->FileNames[s->FileIndex][0] == 0 || fileSize < 0)
        return "";
    // Added in 64 bits, since a 32-bit sum could wrap and pass: offset 4294967000 plus 1000 bytes
    // would come out as 704.
    if ((int64_t)s->FileOffset + (int64_t)s->Size > fileSize)
    {
        bSNPrintf(text, size, "its %u bytes at offset %u run past the end of \"%s\" (%lld bytes)", (unsigned)s->Size,
                  (unsigned)s->FileOffset, t->FileNames[s->FileIndex], (long long)fileSize);
        return text;
    }
    // The fixed limit keeps sizes within a signed int, which the allocation code casts them to.
    // The arena part applies only once an arena exists, which is why CreateArena runs the checks
    // again.
    if (s->Size > 0x70000000u || (t->HasArena() && (int64_t)s->Size > (int64_t)t->ArenaSize))
    {
        bSNPrintf(text, size, "its %u bytes would never fit the streaming arena", (unsigned)s->Size);
        return text;
    }
    return nullptr;
}

// Afterwards each section is placed and read on its own. This has to happen before the group
// records go away, because Group points into them.
static void DetachGroups(TrackStreamer *t)
{
    for (int i = 0; i < t->SectionCount; i++)
        t->Sections[i].Group = (SectionGroup *)nullptr;
}

// Walks the group records; stops at a record that does not fit the chunk.
template <typename F> static void ForEachGroup(TrackStreamer *t, F visit)
{
    uint8_t *at = t->GroupsStart;
    // Records vary in length, so there are two tests: the fixed header must fit before its size
    // can be read, and then the whole record must fit. Without a group chunk GroupsStart is null
    // and nothing is visited.
    while (at != nullptr && at + sizeof(SectionGroup) <= t->GroupsEnd)
    {
        SectionGroup *g = (SectionGroup *)at;
        if (at + g->GetRecordSize() > t->GroupsEnd)
            break;
        visit(g);
        at += g->GetRecordSize();
    }
}

// Reads the refused marks of the members, so the section records must be judged first. Members
// have to be in ascending order without overlap, though gaps are allowed: after a member of 1000
// bytes at start 0, the next may start at byte 1000 or later. One bad member rules out the whole
// group.
static bool GroupIsSound(const TrackStreamer *t, SectionGroup *g)
{
    if (g->GetMemberCount() == 0 || t->FileSizes[1] < 0 || t->FileNames[1][0] == 0)
        return false;
    if ((int64_t)g->FileOffset + (int64_t)g->TotalSize > (int64_t)t->FileSizes[1])
        return false;
    if (t->HasArena() && (int64_t)g->TotalSize > (int64_t)t->ArenaSize)
        return false;
    SectionGroupMember *m = g->GetMembers();
    int64_t previousEnd = 0;
    for (int i = 0; i < g->GetMemberCount(); i++)
    {
        TrackStreamingSection *s = t->FindSection(m[i].SectionNumber);
        if (s == nullptr || (s->Marks & SECTION_MARK_REFUSED) || s->FileIndex != 1 || m[i].Offset128 < 0)
            return false;
        const int64_t start = (int64_t)m[i].Offset128 * TS_MEMORY_ALIGNMENT;
        if (start < previousEnd || start + (int64_t)s->Size > (int64_t)g->TotalSize)
            return false;
        previousEnd = start + (int64_t)s->Size;
    }
    return true;
}

// Judges the sections first and the groups second, as a group is sound only with accepted members.
// It runs again whenever the table, the groups, the file names or the arena change, so these may
// arrive in different orders. The reported mark keeps a repeat from printing the same message
// twice.
static void CheckStreamingRecords(TrackStreamer *t)
{
    for (int i = 0; i < t->SectionCount; i++)
    {
        TrackStreamingSection *s = &t->Sections[i];
        char text[STREAMER_FILE_NAME + 96];
        const char *problem = SectionRecordProblem(t, s, text, (int)sizeof(text));
        if (problem == nullptr)
        {
            // A sound record does not lift a refusal of the section's bytes.
            if ((s->Marks & SECTION_MARK_FAILED) == 0)
                s->Marks &= (uint8_t)~SECTION_MARK_REFUSED;
            continue;
        }
        s->Marks |= SECTION_MARK_REFUSED;
        if (problem[0] != 0 && (s->Marks & SECTION_MARK_REPORTED) == 0)
        {
            const ResourceFile *source = FindResourceFileHolding(s);
            SysPrintAlert("vexorun: track streamer: %s; section %s%s%s%s is refused\n", problem,
                          FormatSectionNumber(s->SectionNumber), source != nullptr ? " (its record is in \"" : "",
                          source != nullptr ? source->FileName : "", source != nullptr ? "\")" : "");
            s->Marks |= SECTION_MARK_REPORTED;
        }
    }
    // Links are rebuilt from nothing, so members of a group that no longer passes do not keep
    // pointing at it.
    DetachGroups(t);
    ForEachGroup(t, [t](SectionGroup *g) {
        SectionGroupMember *m = g->GetMembers();
        const bool sound = GroupIsSound(t, g);
        for (int i = 0; i < g->GetMemberCount(); i++)
        {
            // An unsound group gets null members, which is how PlaceGroups knows to skip it. A
            // section listed by two sound groups ends up with the later one.
            TrackStreamingSection *s = sound ? t->FindSection(m[i].SectionNumber) : nullptr;
            m[i].Section = s;
            if (s != nullptr)
                s->Group = g;
        }
    });
}

// ---------------------------------------------------------------------------
// Arena and user memory

bool TrackStreamer::CreateArena(int size)
{
    if (HasArena())
        DestroyArena();
    // Tested a second time because DestroyArena keeps the arena while a read is outstanding. A
    // size below one alignment unit would round down to zero.
    if (HasArena() || size < TS_MEMORY_ALIGNMENT)
        return false;
    // Rounds down to whole alignment units; with an alignment of 128, 1000 bytes become 896. The
    // mask works because the alignment is a power of two.
    size &= ~(TS_MEMORY_ALIGNMENT - 1);
    ArenaBlock = bMallocTagged(size, "Track Streaming", 0, ALLOC_ALIGN(TS_MEMORY_ALIGNMENT));
    if (ArenaBlock == nullptr)
        return false;
    ArenaSize = size;
    Arena.Init(ArenaBlock, size);
    Arena.InstallHook();
    UserBlocks = 0;
    // The arena size is now known, so sections and groups larger than it are refused before a
    // phase tries to place them.
    CheckStreamingRecords(this);
    return true;
}

void TrackStreamer::DestroyArena()
{
    if (!HasArena())
        return;
    UnloadAll();
    // A read that never completed may still write into the arena: it stays
    // until a later destroy finds the reads ended.
    if (ReadsInFlight > 0)
        return;
    // Undoes CreateArena in reverse: the hook is removed before the block behind it is freed, and
    // the zeroed Arena holds no pointer into it.
    Arena.RemoveHook();
    bFree(ArenaBlock);
    ArenaBlock = nullptr;
    ArenaSize = 0;
    UserBlocks = 0;
    std::memset((void *)&Arena, 0, sizeof(Arena));
}

static bool UserMemoryEnabled()
{
    return TheTrackStreamer.HasArena();
}

static void *UserMemoryAllocate(int size, const char *name, int frontBytes)
{
    return TheTrackStreamer.AllocateUserMemory(size, name, frontBytes);
}

static void UserMemoryFree(void *memory)
{
    TheTrackStreamer.FreeUserMemory(memory);
}

// Lets code that knows only the link table borrow arena memory. Whether lending is enabled is
// asked at each call, so it follows the arena being created and destroyed.
void InstallTrackStreamerUserMemoryLinks()
{
    gUserMemoryLinks.IsEnabled = UserMemoryEnabled;
    gUserMemoryLinks.Allocate = UserMemoryAllocate;
    gUserMemoryLinks.Free = UserMemoryFree;
}

// Lends arena memory to other code. While a block is out, UserBlocks is above zero and RunPhases
// returns at once, so streaming stands still until FreeUserMemory has taken the last one back.
// Returns null without an arena, for negative sizes, or when no free run is large enough.
void *TrackStreamer::AllocateUserMemory(int bytes, const char *name, int frontBytes)
{
    if (!HasArena() || bytes < 0 || frontBytes < 0)
        return nullptr;
    // The front bytes and the body are rounded up separately. With an alignment of 128, 1000 bytes
    // with 16 in front need 1024 + 128 = 1152.
    const int lead = frontBytes > 0 ? (frontBytes + TS_MEMORY_ALIGNMENT - 1) & ~(TS_MEMORY_ALIGNMENT - 1) : 0;
    const int needed = ((bytes + TS_MEMORY_ALIGNMENT - 1) & ~(TS_MEMORY_ALIGNMENT - 1)) + lead;
    // Room is made only for the first block. Eviction is off, so sections still wanted are not
    // dropped; allocations not yet read and unwanted loaded sections may go.
    if (UserBlocks == 0)
        MakeRoom(needed, false);
    // MakeRoom's result is not looked at, and it is skipped for later blocks, so this test decides
    // in both cases.
    if (Arena.GetLargestFree() < needed)
        return nullptr;
    void *block = bMallocTagged(bytes, name, 0,
                                TS_MEMORY_POOL_NUMBER | ALLOC_ALIGN(TS_MEMORY_ALIGNMENT) | ALLOC_FRONT(frontBytes));
    if (block != nullptr)
        UserBlocks++;
    return block;
}

// Takes blocks from the arena as well as from the ordinary heap, telling them apart by address.
// Null is ignored.
void TrackStreamer::FreeUserMemory(void *block)
{
    if (block == nullptr)
        return;
    if (HasArena() && Arena.Contains(block))
    {
        // The count drops only when the arena accepts the free; a refused one must not let the
        // phases resume while another block is still lent.
        if (Arena.Free(block) && UserBlocks > 0)
            UserBlocks--;
        return;
    }
    bFree(block);
}

// ---------------------------------------------------------------------------
// Residency

static void FreeSectionMemory(TrackStreamer *t, TrackStreamingSection *s)
{
    // Releases the memory without unloading chunks or touching ActiveCount, so an active section
    // must come through Deactivate. A section without memory is allowed and merely has its fields
    // reset.
    uint8_t *memory = SectionMemory(s);
    if (memory != nullptr && t->HasArena())
        t->Arena.Free(memory);
    s->Memory = (uint8_t *)nullptr;
    // Tested before State is overwritten below, because the old state tells whether the section
    // was in LoadedCount.
    if (IsResident(s))
        t->LoadedCount--;
    s->State = SECTION_NOT_RESIDENT;
    s->ResidentSize = 0;
    s->UnloadFrame = t->Frame;
}

static void RemoveFromWanted(TrackStreamer *t, TrackStreamingSection *s);

// A section the initial load wants that is refused: the race cannot start
// without it. Each is counted once a load; the first is kept to be named.
static void NoteNeededRefused(TrackStreamer *t, TrackStreamingSection *s, const char *why)
{
    // The needed mark makes this count a section once even if both MarkWanted and RefuseSection
    // bring it here. Outside the initial load nothing is noted.
    if (!t->InitialLoad || (s->Marks & SECTION_MARK_NEEDED) != 0)
        return;
    s->Marks |= SECTION_MARK_NEEDED;
    if (t->NeededRefused++ == 0)
    {
        t->FirstNeededRefused = s->SectionNumber;
        // Keeps the pointer and not the text, so the reason must outlive the call; the callers
        // pass string literals.
        t->FirstNeededRefusedWhy = why;
    }
}

// A section whose bytes could not be read or loaded: it leaves the wanted set
// and is never read again while its table is loaded (a sound record does not
// lift the refusal). One the initial load wanted is counted as needed.
static void RefuseSection(TrackStreamer *t, TrackStreamingSection *s, const char *why)
{
    Report("vexorun: track streamer: %s; section %s is not read again\n", why, s->SectionNumber);
    FreeSectionMemory(t, s);
    s->Marks |= SECTION_MARK_REFUSED | SECTION_MARK_FAILED;
    // The note is taken while the mask still shows that the section was wanted. Removing it closes
    // the gap in the wanted list, so a loop over that list has to step its index back after a
    // refusal.
    if (s->WantedMask != 0)
    {
        NoteNeededRefused(t, s, why);
        RemoveFromWanted(t, s);
        s->WantedMask = 0;
    }
    // DeferredCount is the number of deferred marks, so mark and count change together.
    if (s->Marks & SECTION_MARK_DEFERRED)
    {
        s->Marks &= (uint8_t)~SECTION_MARK_DEFERRED;
        t->DeferredCount--;
    }
}

// Loads the section's chunks into the world.
static void Activate(TrackStreamer *t, TrackStreamingSection *s)
{
    // Does nothing unless the bytes are loaded. It can end in a refusal, which frees the memory
    // and takes the section off the wanted list, so callers walking that list check the refused
    // mark afterwards.
    if (s->State != SECTION_LOADED)
        return;
    void *data = SectionMemory(s);
    int size = s->ResidentSize;
    // The tree's structure is checked before any loader walks it, since loaders follow the sizes
    // found in the chunks.
    if (CheckResourceTree(data, size) != RESOURCE_BLOCK_PLAIN)
    {
        RefuseSection(t, s, "a malformed chunk tree");
        return;
    }
    if (gWorldStreamerLinks.SetTextureLoadContext != nullptr)
        gWorldStreamerLinks.SetTextureLoadContext(0);
    bool loaded = false;
    // Address and size go in by reference and may come back different. Both are stored, because
    // Deactivate must unload and free what is in use now, not what was read.
    if (LoadResourceChunks(&data, &size, 0, SectionName(s), &loaded))
    {
        s->Memory = (uint8_t *)data;
        s->ResidentSize = size;
    }
    // Set back before the result is tested, so the refusal path below restores the context too.
    if (gWorldStreamerLinks.SetTextureLoadContext != nullptr)
        gWorldStreamerLinks.SetTextureLoadContext(1);
    if (!loaded)
    {
        // The tree was refused whole (a chunk no loader takes): nothing of it is loaded.
        RefuseSection(t, s, "chunks the loaders refused");
        return;
    }
    t->ActiveCount++;
    s->State = SECTION_ACTIVE;
}

// Unloads the section's chunks and frees its memory.
static void Deactivate(TrackStreamer *t, TrackStreamingSection *s)
{
    // Chunks leave the world before their memory is freed, because they were loaded in place.
    // Allocated and loaded sections skip this step and just give up their memory.
    if (s->State == SECTION_ACTIVE)
    {
        UnloadChunks((bChunk *)SectionMemory(s), s->ResidentSize, SectionName(s));
        t->ActiveCount--;
        s->State = SECTION_LOADED;
    }
    FreeSectionMemory(t, s);
}

// Frees every section whose memory is allocated but not read yet.
static void FreeAllocatedUnread(TrackStreamer *t)
{
    // Goes through the whole table, not the wanted list, because a section that has just stopped
    // being wanted may still be allocated. Sections being read are left alone, as the read writes
    // into their memory.
    for (int i = 0; i < t->SectionCount; i++)
        if (t->Sections[i].State == SECTION_ALLOCATED)
            FreeSectionMemory(t, &t->Sections[i]);
}

// Frees the loaded (not active) section that was wanted least recently; false
// when none is left.
static bool FreeOldestUnwantedLoaded(TrackStreamer *t)
{
    // Candidates are sections whose read ended after they stopped being wanted, and collision that
    // was not switched on. With last wanted frames 40, 25 and 25 the second goes first, since only
    // a strictly older one replaces the choice.
    TrackStreamingSection *oldest = nullptr;
    for (int i = 0; i < t->SectionCount; i++)
    {
        TrackStreamingSection *s = &t->Sections[i];
        if (s->WantedMask == 0 && s->State == SECTION_LOADED &&
            (oldest == nullptr || s->LastWantedFrame < oldest->LastWantedFrame))
            oldest = s;
    }
    if (oldest == nullptr)
        return false;
    Deactivate(t, oldest);
    return true;
}

// Takes an untyped pointer because bWaitForReads calls it as a condition with a caller's context.
static bool NoReadsInFlight(void *t)
{
    return ((TrackStreamer *)t)->ReadsInFlight == 0;
}

static bool SectionNotReading(void *section)
{
    return ((TrackStreamingSection *)section)->State != SECTION_READING;
}

// Waits for the streamer's reads; false when they stalled (base/files/ReadWait.h).
static bool WaitForReads(TrackStreamer *t)
{
    return bWaitForReads(NoReadsInFlight, t, READ_WAIT_QUEUED_READS, "TrackStreamer");
}

// Takes the streamer back to idle with nothing wanted, keeping the section table and the arena. It
// blocks until the reads end or stall.
void TrackStreamer::UnloadAll()
{
    // A read that never completed may still write into its section's memory:
    // such a section keeps it.
    const bool settled = WaitForReads(this);
    // The refresh is held back while the sections go, then run once for all of them.
    SetChunkRefreshDeferred(true);
    for (int i = SectionCount - 1; i >= 0; i--)
    {
        TrackStreamingSection *s = &Sections[i];
        if (s->State == SECTION_READING && !settled)
            continue;
        if (s->State != SECTION_NOT_RESIDENT)
            Deactivate(this, s);
        s->WantedMask = 0;
        s->Marks &= kLastingMarks;
    }
    SetChunkRefreshDeferred(false);
    RefreshAfterChunkLoad();
    Phase = LOADING_IDLE;
    WantedCount = 0;
    DroppedCount = DroppedBytes = 0;
    LoadedCount = ActiveCount = DeferredCount = 0;
    // After a stall the count stays, which is how DestroyArena knows that the arena must not be
    // freed yet.
    if (settled)
        ReadsInFlight = 0;
    MoreToAllocate = 0;
    InitialLoad = 0;
    Busy = 0;
    // A waiting completion callback is dropped here without being called.
    Callback = nullptr;
    CallbackArgument = nullptr;
}

// ---------------------------------------------------------------------------
// Positions

void TrackStreamer::ClearStreamingPositions()
{
    // CurrentSection stays as it was, so the next CheckPositions computes -1 for the position,
    // sees a difference and has the wanted set rebuilt.
    for (StreamingPosition &p : Positions)
    {
        p.Source = -1;
        p.Valid = 0;
    }
}

void TrackStreamer::SetStreamingPosition(int n, const bVector2 &position)
{
    // With no velocity the look-ahead point is the position itself, and DistanceClass gives 0 for
    // each section.
    SetStreamingPositionAndVelocity(n, position, bVector2(0.0f, 0.0f));
}

// Sets a fixed point and lets go of a car that the position followed. An index out of range is
// ignored.
void TrackStreamer::SetStreamingPositionAndVelocity(int n, const bVector2 &position, const bVector2 &velocity)
{
    if (n < 0 || n >= STREAMER_POSITIONS)
        return;
    StreamingPosition &p = Positions[n];
    p.Source = -1;
    p.X = position.x;
    p.Y = position.y;
    p.VelocityX = velocity.x;
    p.VelocityY = velocity.y;
    p.Valid = 1;
    // CheckPositions turns -1 into 1000 if the section then differs from the last one computed, so
    // a placed position counts as long settled; otherwise it just counts up to 0.
    p.StableCount = -1;
    PositionsChanged = 1;
}

// Only the car index is kept; ComputeSection fetches the coordinates each time. The wanted set is
// not forced to be rebuilt: that follows once the computed section differs.
void TrackStreamer::SetStreamingSource(int n, int car)
{
    if (n < 0 || n >= STREAMER_POSITIONS)
        return;
    Positions[n].Source = car;
    Positions[n].Valid = 1;
}

// ComputeSection uses this to turn down a look-ahead that would pass through a barrier.
static bool CrossesBarrierLine(const TrackStreamer *t, const bVector2 &a, const bVector2 &b)
{
    for (int i = 0; i < t->BarrierLineCount; i++)
    {
        const StreamingBarrierLine &l = t->BarrierLines[i];
        if (SegmentsCross2D(a, b, bVector2(l.X1, l.Y1), bVector2(l.X2, l.Y2)))
            return true;
    }
    return false;
}

// Where outlines overlap, the first in list order wins. 0 means the point lies in no drivable
// section.
static int SectionContaining(const bVector2 &point)
{
    VisibleSectionManager &m = TheVisibleSectionManager;
    for (VisibleSection *v = m.DrivableSections.Head; v != nullptr; v = v->Next.Get())
        if (v->Contains(point))
            return v->SectionNumber;
    return 0;
}

// Gives the section a position should count as being in. Inside a prediction zone that can be the
// section ahead, so loading starts before the border is reached; otherwise it is the one under the
// position. If the car cannot be asked, the last known coordinates are used.
int TrackStreamer::ComputeSection(int n)
{
    StreamingPosition &p = Positions[n];
    if (p.Source >= 0 && gWorldStreamerLinks.GetCarPositionAndVelocity != nullptr)
    {
        bVector2 position, velocity;
        if (gWorldStreamerLinks.GetCarPositionAndVelocity(p.Source, &position, &velocity))
        {
            p.X = position.x;
            p.Y = position.y;
            p.VelocityX = velocity.x;
            p.VelocityY = velocity.y;
        }
    }
    const bVector2 position(p.X, p.Y), velocity(p.VelocityX, p.VelocityY);
    const float speed = bLength2D(velocity);
    bVector2 look = position;
    if (!(speed > kLookAheadSpeedLimit))
    {
        // Looks 1.5 seconds ahead, but at most 100 metres. At 40 m/s that is 60 metres; at 80 m/s
        // 1.5 seconds would be 120, so the time becomes 1.25 seconds.
        const float t = 1.5f * speed > 100.0f ? 100.0f / speed : 1.5f;
        look = position + velocity * t;
    }
    TrackPathManager &paths = TheTrackPathManager;
    int lookSection = -1;
    for (TrackPathZone *z = paths.FindNextZone(&position, ZONE_STREAMER_PREDICTION, nullptr); z != nullptr;
         z = paths.FindNextZone(&position, ZONE_STREAMER_PREDICTION, z))
    {
        // Looked up once, when the first zone is found: -1 means not asked yet, 0 that no section
        // was found there. The look-ahead point is the same for each zone.
        if (lookSection < 0)
        {
            const SectionNeighbours *nb = TheVisibleSectionManager.FindNeighbours(look);
            lookSection = nb != nullptr ? nb->SectionNumber : 0;
        }
        bool listed = false;
        // A zero ends the zone's list early. A look-ahead without a section matches nothing.
        for (int k = 0; k < TRACK_ZONE_PREDICTION_SECTIONS && z->PredictionSections[k] != 0 && !listed; k++)
            listed = lookSection != 0 && z->PredictionSections[k] == lookSection;
        if (!listed)
            continue;
        // With no look-ahead there is no segment to test, so barriers are skipped.
        if ((look.x != position.x || look.y != position.y) && CrossesBarrierLine(this, position, look))
            continue;
        return lookSection;
    }
    return SectionContaining(position);
}

// The section numbers the positions want now (-1 for an invalid position);
// true when the wanted sections must be recomputed.
static bool CheckPositions(TrackStreamer *t, int computed[STREAMER_POSITIONS])
{
    // Compares with CurrentSection, which SetWantedSections writes, and not with the last computed
    // one. A change therefore keeps being reported until the wanted set has been rebuilt for it.
    bool changed = t->PositionsChanged != 0;
    for (int n = 0; n < STREAMER_POSITIONS; n++)
    {
        StreamingPosition &p = t->Positions[n];
        const int c = p.Valid ? t->ComputeSection(n) : -1;
        if (c == p.LastComputedSection)
        {
            p.StableCount++;
        }
        else
        {
            p.LastComputedSection = (int16_t)c;
            p.StableCount = p.StableCount == -1 ? 1000 : 1;
        }
        if (c != p.CurrentSection)
            changed = true;
        computed[n] = c;
    }
    return changed;
}

// ---------------------------------------------------------------------------
// Wanted sections

TrackStreamingSection *TrackStreamer::FindSection(int number) const
{
    if (number < 0 || number >= SECTION_NUMBER_LIMIT || Sections == nullptr)
        return nullptr;
    // -1 marks a number missing from the table. Callers get null for it, as they do for a number
    // out of range or when no table is loaded.
    const int32_t i = sSectionIndex[number];
    return i >= 0 && i < SectionCount ? &Sections[i] : nullptr;
}

// Callers add a section only while its mask is 0, so it is listed once, and the limit matches the
// number of pointers LoadChunk allocated.
static void AddToWanted(TrackStreamer *t, TrackStreamingSection *s)
{
    if (t->WantedCount < t->SectionCount)
        t->Wanted[t->WantedCount++] = s;
}

static void RemoveFromWanted(TrackStreamer *t, TrackStreamingSection *s)
{
    for (int i = 0; i < t->WantedCount; i++)
        if (t->Wanted[i] == s)
        {
            // Shifts the tail down to keep the order, which breaks ties when allocating, reading
            // and dropping. Removing index 1 of 5 moves three pointers.
            std::memmove(&t->Wanted[i], &t->Wanted[i + 1], sizeof(t->Wanted[0]) * (size_t)(t->WantedCount - i - 1));
            t->WantedCount--;
            return;
        }
}

// Marks a section number wanted by the positions of the mask.
static void MarkWanted(TrackStreamer *t, int number, uint8_t mask)
{
    // With two players, geometry and texture places below 50 are redirected to the upper half of
    // their block: place 7 becomes 57, while 57 stays as it is.
    if (t->TwoPlayers && (IsGeometrySection(number) || IsTextureSection(number)) && number % 100 < 50)
        number += 50;
    TrackStreamingSection *s = t->FindSection(number);
    // A record refused for a reason of its own (not for a stream file that is
    // missing, which its loader names) cannot give the initial load its section.
    if (s != nullptr && (s->Marks & SECTION_MARK_REFUSED) && (s->Marks & (SECTION_MARK_REPORTED | SECTION_MARK_FAILED)))
        NoteNeededRefused(t, s, (s->Marks & SECTION_MARK_FAILED) ? "its bytes are refused" : "its record is refused");
    if (s == nullptr || (s->Marks & SECTION_MARK_REFUSED))
        return;
    // An empty mask means the section is not on the list yet. The list and the mask must agree, or
    // it could be added twice.
    if (s->WantedMask == 0)
        AddToWanted(t, s);
    s->LastWantedFrame = t->Frame;
    for (int n = 0; n < STREAMER_POSITIONS; n++)
    {
        const uint8_t bit = (uint8_t)(1 << n);
        // Bits already set are passed over, so a section named by several lists is counted once
        // for a position. What is resident already does not add to what the position waits for.
        if ((mask & bit) == 0 || (s->WantedMask & bit) != 0)
            continue;
        s->WantedMask |= bit;
        if (!IsResident(s))
        {
            t->Positions[n].WantedCount++;
            t->Positions[n].WantedBytes += s->Size;
        }
    }
}

// Gives the first set that lists the section, or null; SetWantedSections then falls back to the
// neighbours.
static const VisibleSet *FindVisibleSetOf(int number)
{
    for (const VisibleSet *set = TheVisibleSectionManager.Sets.Head; set != nullptr; set = set->Next.Get())
        for (int i = 0; i < set->GetSectionCount(); i++)
            if (set->Sections[i] == number)
                return set;
    return nullptr;
}

static void BuildStatusText(TrackStreamer *t)
{
    const int s0 = t->Positions[0].CurrentSection, s1 = t->Positions[1].CurrentSection;
    if (t->Positions[1].Valid && s1 > 0)
        bSNPrintf(t->StatusText, (int)sizeof(t->StatusText), "%s - %s", FormatSectionNumber(s0), FormatSectionNumber(s1));
    else
        bSafeStrCpy(t->StatusText, FormatSectionNumber(s0), (int)sizeof(t->StatusText));
}

// Marks and count are reset together, because the count must equal the number of marks.
static void ClearDeferred(TrackStreamer *t)
{
    for (int i = 0; i < t->SectionCount; i++)
        t->Sections[i].Marks &= (uint8_t)~SECTION_MARK_DEFERRED;
    t->DeferredCount = 0;
}

// Rebuilds the wanted list from nothing, removes what is not wanted and restarts the phases. A
// read in flight is left to finish; the first allocation phase waits for it.
void TrackStreamer::SetWantedSections(int section0, int section1)
{
    if (Sections == nullptr)
        return;
    const int numbers[STREAMER_POSITIONS] = {section0, section1};
    LastChangeTime = gWorldTime.Seconds;
    PositionsChanged = 0;
    for (int n = 0; n < STREAMER_POSITIONS; n++)
    {
        StreamingPosition &p = Positions[n];
        // Only a position whose section changed gets a new change point, change time and fresh
        // progress counters.
        if (numbers[n] == p.CurrentSection)
            continue;
        p.CurrentSection = (int16_t)numbers[n];
        p.ChangeX = p.X;
        p.ChangeY = p.Y;
        p.ChangeTime = LastChangeTime;
        p.WantedCount = p.WantedBytes = p.LoadedCount = p.LoadedBytes = 0;
    }
    BuildStatusText(this);

    // Only the masks are cleared here, not the states, so a section that is marked again below
    // stays resident and is not read a second time.
    for (int i = 0; i < SectionCount; i++)
        Sections[i].WantedMask = 0;
    WantedCount = 0;
    // Mask 3 marks a section for both positions at once; the lists of a single position use 1 or
    // 2.
    MarkWanted(this, STREAMER_TEXTURE_BASE, 3);
    MarkWanted(this, STREAMER_GEOMETRY_BASE, 3);
    MarkWanted(this, STREAMER_EVERYWHERE_BASE, 3);
    const TrackSectionList *always =
        CurrentTrackInfo != nullptr ? TheVisibleSectionManager.FindTrackSectionList(CurrentTrackInfo->TrackNumber) : nullptr;
    if (always != nullptr)
        for (int i = 0; i < always->GetCount(); i++)
            MarkWanted(this, always->Numbers[i], 3);
    for (int16_t extra : ExtraSections)
        if (extra != 0)
            MarkWanted(this, extra, 3);
    for (int n = 0; n < STREAMER_POSITIONS; n++)
    {
        const int c = Positions[n].CurrentSection;
        // 0 means no section was found and -1 an invalid position; neither has neighbours to add.
        if (c <= 0)
            continue;
        const uint8_t bit = (uint8_t)(1 << n);
        // A visible set goes before the neighbour list. A section with neither adds nothing beyond
        // the common ones.
        if (const VisibleSet *set = FindVisibleSetOf(c))
        {
            int16_t expanded[EXPANDED_SET_CAPACITY];
            const int count = TheVisibleSectionManager.ExpandSet(set, expanded, EXPANDED_SET_CAPACITY);
            for (int i = 0; i < count; i++)
                MarkWanted(this, expanded[i], bit);
        }
        else if (const SectionNeighbours *nb = TheVisibleSectionManager.FindNeighboursOf(c))
        {
            for (int i = 0; i < nb->GetCount(); i++)
                MarkWanted(this, nb->Numbers[i], bit);
        }
    }

    // What is no longer wanted leaves the world now, except the geometry and
    // texture sets, which the allocation phases replace in their turn.
    bool unloaded = false;
    SetChunkRefreshDeferred(true);
    for (int i = 0; i < SectionCount; i++)
    {
        TrackStreamingSection *s = &Sections[i];
        if (s->WantedMask == 0 && s->State == SECTION_ACTIVE && !IsGeometrySection(s->SectionNumber) &&
            !IsTextureSection(s->SectionNumber))
        {
            Deactivate(this, s);
            unloaded = true;
        }
    }
    SetChunkRefreshDeferred(false);
    if (unloaded)
    {
        RefreshAfterChunkLoad();
        // Makes the next Service call skip the phases, so allocating does not start in the same
        // step as this unloading.
        Busy = 1;
    }

    // Memory reserved for the previous wanted set is given back, since the texture phase starts
    // over and must have first choice of the space.
    FreeAllocatedUnread(this);
    ClearDeferred(this);
    Phase = ALLOCATING_TEXTURE_SECTIONS;
    MoreToAllocate = 0;
    DroppedCount = DroppedBytes = 0;

    for (int i = 0; i < WantedCount; i++)
    {
        TrackStreamingSection *s = Wanted[i];
        int smallest = 2;
        bool any = false;
        for (int n = 0; n < STREAMER_POSITIONS; n++)
            if ((s->WantedMask & (1 << n)) && Positions[n].Valid)
            {
                smallest = bMin(smallest, DistanceClass(s, n));
                any = true;
            }
        // IssueReads takes the lowest key first, and the distance class outweighs a base priority
        // below 100000. With base priority 250 and classes 1 and 2 for the two positions, the
        // nearer one counts and the key is 100250.
        s->PriorityKey = s->BasePriority + 100000 * (any ? smallest : 0);
    }
}

// Ranks a section from 0, near or ahead, to 2, far or off to the side. Below a speed of 1 the
// heading says nothing, so the answer is 0, as it is for a section without an outline.
int TrackStreamer::DistanceClass(const TrackStreamingSection *section, int n) const
{
    const StreamingPosition &p = Positions[n];
    const bVector2 velocity(p.VelocityX, p.VelocityY);
    const float speed = bLength2D(velocity);
    if (speed < 1.0f)
        return 0;
    const VisibleSection *outline = TheVisibleSectionManager.Find(GetDrivableSectionNumber(section->SectionNumber));
    if (outline == nullptr)
        return 0;
    const bVector2 predicted = bVector2(p.X, p.Y) + velocity;
    const float d = outline->DistanceTo(predicted, 1000.0f);
    const bVector2 centre((outline->MinX + outline->MaxX) * 0.5f, (outline->MinY + outline->MaxY) * 0.5f);
    const bVector2 toSection = centre - bVector2(p.X, p.Y);
    const float lengths = speed * bLength2D(toSection);
    float a = 0.0f;
    // Rounding can push the cosine slightly past 1, and acos would then return NaN, hence the
    // clamp. A position exactly on the centre keeps angle 0.
    if (lengths > 0.0f)
        a = std::acos(bClamp(bDot2D(velocity, toSection) / lengths, -1.0f, 1.0f)) * (180.0f / 3.14159265f);
    a = bClamp(a, 20.0f, 90.0f);
    // Distance in steps of 75, shortened by up to 67 percent for what lies ahead at speed. At
    // speed 60 and distance 300, a section within 20 degrees gives 0.33 * 300 / 75 = 1.32 and so
    // class 1; at 90 degrees it gives 4, limited to 2.
    const float v = (1.0f - (90.0f - a) / 70.0f * bMin(speed / 60.0f, 1.0f) * 0.67f) * d / 75.0f;
    const int truncated = (int)v;
    return truncated <= 0 ? 0 : bMin(truncated, 2);
}

// Rebuilds the wanted set even if the positions have not moved. CheckPositions is called just for
// the sections it computes; its answer is not used.
void TrackStreamer::Refresh()
{
    if (Sections == nullptr || !HasArena())
        return;
    PositionsChanged = 1;
    int computed[STREAMER_POSITIONS];
    CheckPositions(this, computed);
    SetWantedSections(computed[0], computed[1]);
}

// ---------------------------------------------------------------------------
// Allocation

// Whether an allocation phase takes the section.
static bool TakenByPhase(int phase, int number)
{
    switch (phase)
    {
    // Two base sections travel with the textures although they are not textures. The regular phase
    // takes everything, so it also retries sections that the earlier phases left out.
    case ALLOCATING_TEXTURE_SECTIONS:
        return IsTextureSection(number) || number == STREAMER_GEOMETRY_BASE || number == STREAMER_EVERYWHERE_BASE;
    case ALLOCATING_GEOMETRY_SECTIONS:
        return IsGeometrySection(number);
    case ALLOCATING_REGULAR_SECTIONS:
        return true;
    default:
        return false;
    }
}

// The span of a group member: up to the next member's start, or the group's end.
static int MemberSpan(SectionGroup *g, int i)
{
    // Padding after a member belongs to that member, so the spans leave no hole that another
    // allocation could take before the group is read. With an alignment of 128, offsets 0 and 8 in
    // a group of 3000 bytes give spans of 1024 and 1976.
    SectionGroupMember *m = g->GetMembers();
    const int start = m[i].Offset128 * TS_MEMORY_ALIGNMENT;
    const int end = i + 1 < g->GetMemberCount() ? m[i + 1].Offset128 * TS_MEMORY_ALIGNMENT : (int)g->TotalSize;
    return end - start;
}

// Places the groups whose members are all wanted and not resident: their whole
// size is reserved by best fit, released, and each member placed at its offset.
static void PlaceGroups(TrackStreamer *t)
{
    ForEachGroup(t, [t](SectionGroup *g) {
        SectionGroupMember *m = g->GetMembers();
        if (g->GetMemberCount() == 0 || m[0].Section.IsNull())
            return;
        // One member that is resident or not wanted keeps the group from being placed;
        // AllocateSome then takes the others one at a time.
        for (int i = 0; i < g->GetMemberCount(); i++)
        {
            const TrackStreamingSection *s = m[i].Section.Get();
            if (s == nullptr || s->WantedMask == 0 || s->State != SECTION_NOT_RESIDENT)
                return;
        }
        if (t->Arena.GetLargestFree() < (int)g->TotalSize)
            return;
        uint8_t *base = (uint8_t *)t->Arena.Allocate((int)g->TotalSize, g->Name, TS_PLACE_BEST_FIT, nullptr);
        if (base == nullptr)
            return;
        // The reservation only finds a hole. Nothing allocates between this free and the calls
        // below, so the same bytes are still available and each member gets a block it can later
        // free by itself.
        t->Arena.Free(base);
        for (int i = 0; i < g->GetMemberCount(); i++)
        {
            TrackStreamingSection *s = m[i].Section.Get();
            uint8_t *at = base + m[i].Offset128 * TS_MEMORY_ALIGNMENT;
            void *memory = t->Arena.Allocate(MemberSpan(g, i), g->Name, TS_PLACE_BEST_FIT, at);
            if (memory == nullptr)
            {
                // Out of descriptors: give the group back and let it wait.
                for (int k = 0; k < i; k++)
                    FreeSectionMemory(t, m[k].Section.Get());
                return;
            }
            s->Memory = (uint8_t *)memory;
            s->State = SECTION_ALLOCATED;
        }
    });
}

// Allocates wanted sections of the phase; returns the bytes that did not fit.
static int AllocateSome(TrackStreamer *t)
{
    // Takes at most two single sections a pass. With five that fit, the passes place two, two and
    // one: MoreToAllocate makes RunPhases come back after the reads. Groups placed first do not
    // count towards the two.
    t->MoreToAllocate = 0;
    if (t->Phase == ALLOCATING_REGULAR_SECTIONS)
        PlaceGroups(t);
    int notFit = 0, allocations = 0;
    for (int i = 0; i < t->WantedCount; i++)
    {
        TrackStreamingSection *s = t->Wanted[i];
        if (!TakenByPhase(t->Phase, s->SectionNumber) || s->State != SECTION_NOT_RESIDENT)
            continue;
        if (allocations == 2)
        {
            t->MoreToAllocate = 1;
            break;
        }
        // The old mark is taken off before the retry, so a section that fails again is not counted
        // twice.
        if (s->Marks & SECTION_MARK_DEFERRED)
        {
            s->Marks &= (uint8_t)~SECTION_MARK_DEFERRED;
            t->DeferredCount--;
        }
        void *memory = nullptr;
        if (t->Arena.GetLargestFree() >= (int)s->Size)
            memory = t->Arena.Allocate((int)s->Size, SectionName(s), TS_PLACE_BEST_FIT, nullptr);
        if (memory != nullptr)
        {
            s->Memory = (uint8_t *)memory;
            s->State = SECTION_ALLOCATED;
            allocations++;
            continue;
        }
        s->Marks |= SECTION_MARK_DEFERRED;
        t->DeferredCount++;
        // The loop goes on after a failure, since a smaller section may still fit. A result of 0
        // tells the caller that nothing was left over in this pass.
        notFit += (int)s->Size;
    }
    return notFit;
}

// Bytes the phase still wants to allocate.
static int PhaseWantedBytes(const TrackStreamer *t)
{
    int bytes = 0;
    for (int i = 0; i < t->WantedCount; i++)
        if (TakenByPhase(t->Phase, t->Wanted[i]->SectionNumber) && t->Wanted[i]->State == SECTION_NOT_RESIDENT)
            bytes += (int)t->Wanted[i]->Size;
    return bytes;
}

// A higher score is dropped sooner, and 0 means the section may not be dropped. With 40 sections
// per letter, 385 scores 999, 305 scores 10, and 345 scores 0, or 10 when forced. The two bases
// score 1 and other geometry or texture sections 2.
int GetStreamerVictimScore(const TrackStreamingSection *s, bool forced)
{
    const int number = s->SectionNumber, letter = Letter(number), n = number % 100;
    const int N = GetSectionsPerLetter();
    int score = 0;
    if (letter >= 1 && letter <= SECTION_LETTERS)
    {
        if (n >= 2 * N)
            score = 999;
        else if (n >= N)
            score = forced ? 10 : 0;
        else
            score = 10;
    }
    else if (number == STREAMER_GEOMETRY_BASE || number == STREAMER_TEXTURE_BASE)
    {
        score = 1;
    }
    else if (IsGeometrySection(number) || IsTextureSection(number))
    {
        score = 2;
    }
    // Among equals, the section that is not resident goes first, as nothing loaded is lost with
    // it. A protected 0 is not raised.
    if (score > 0 && !IsResident(s))
        score++;
    return score;
}

// Drops the wanted section with the highest score (the first of equals); false
// when none may be dropped.
static bool DropVictim(TrackStreamer *t, bool forced)
{
    TrackStreamingSection *victim = nullptr;
    int best = 0;
    for (int i = 0; i < t->WantedCount; i++)
    {
        TrackStreamingSection *s = t->Wanted[i];
        // A read is writing into this section's memory, so it cannot be freed now.
        if (s->State == SECTION_READING)
            continue;
        const int score = GetStreamerVictimScore(s, forced);
        if (score > best)
        {
            best = score;
            victim = s;
        }
    }
    if (victim == nullptr)
        return false;
    RemoveFromWanted(t, victim);
    // The mask moves into the marks before it is cleared, so RestoreDropped knows which positions
    // wanted the section.
    victim->Marks = (uint8_t)((victim->Marks & ~kSavedMaskBits) | (victim->WantedMask << kSavedMaskShift));
    victim->WantedMask = 0;
    if (victim->Marks & SECTION_MARK_DEFERRED)
    {
        victim->Marks &= (uint8_t)~SECTION_MARK_DEFERRED;
        t->DeferredCount--;
    }
    if (victim->State != SECTION_NOT_RESIDENT)
        Deactivate(t, victim);
    // A victim beyond the capacity is dropped all the same, but RestoreDropped will not bring it
    // back.
    if (t->DroppedCount < STREAMER_DROPPED_CAPACITY)
        t->Dropped[t->DroppedCount++] = victim;
    t->DroppedBytes += (int)victim->Size;
    return true;
}

// The dropped sections go back on the wanted list.
static void RestoreDropped(TrackStreamer *t)
{
    for (int i = 0; i < t->DroppedCount; i++)
    {
        TrackStreamingSection *s = t->Dropped[i];
        const uint8_t mask = (uint8_t)((s->Marks >> kSavedMaskShift) & 3);
        s->Marks &= (uint8_t)~kSavedMaskBits;
        // Skips a section that has been wanted again since or was refused in the meantime.
        // Restored ones go to the end of the list.
        if (s->WantedMask == 0 && mask != 0 && (s->Marks & SECTION_MARK_REFUSED) == 0)
        {
            s->WantedMask = mask;
            AddToWanted(t, s);
        }
    }
    t->DroppedCount = 0;
    t->DroppedBytes = 0;
}

// Tries to place what the phase wants and gives up more with each failure: first loaded sections
// that are not wanted, then wanted ones by score. Returns false when nothing may be dropped any
// more, and the phase stays where it is.
static bool AllocateWanted(TrackStreamer *t)
{
    while (FreeOldestUnwantedLoaded(t))
    {
    }
    for (;;)
    {
        FreeAllocatedUnread(t);
        if (AllocateSome(t) == 0)
            return true;
        // A partial result is undone before anything is dropped, so the next try starts with the
        // largest possible holes.
        FreeAllocatedUnread(t);
        if (FreeOldestUnwantedLoaded(t))
            continue;
        // Wanting 200000 bytes, the loop drops sections until 216384 are free in total. The slack
        // allows for space lost between blocks.
        while (t->Arena.GetTotalFree() < PhaseWantedBytes(t) + kAllocationSlack)
        {
            if (!DropVictim(t, false))
                break;
            FreeAllocatedUnread(t);
            if (AllocateSome(t) == 0)
                return true;
            FreeAllocatedUnread(t);
        }
        // Enough bytes in total may still lie in pieces too small to use, so one more section goes
        // before the next round. Each round shortens the wanted list, which ends the loop.
        if (!DropVictim(t, false))
            return false;
    }
}

// Frees until one run of the given size exists. With evict set, wanted sections may go too, scored
// as forced; without it, only unwanted loaded ones do.
bool TrackStreamer::MakeRoom(int bytes, bool evict)
{
    if (!HasArena())
        return false;
    if (Arena.GetLargestFree() >= bytes)
        return true;
    if (!WaitForReads(this))
        return false;
    FreeAllocatedUnread(this);
    // The reservations just released have to be made again, so an unfinished load starts over from
    // the first phase. An idle streamer stays idle.
    if (Phase != LOADING_IDLE)
        Phase = ALLOCATING_TEXTURE_SECTIONS;
    // The first loop gets enough bytes in total; the second goes on until they lie together, which
    // is what the caller needs.
    while (Arena.GetTotalFree() < bytes)
        if (!FreeOldestUnwantedLoaded(this) && !(evict && DropVictim(this, true)))
            break;
    while (Arena.GetLargestFree() < bytes)
        if (!FreeOldestUnwantedLoaded(this) && !(evict && DropVictim(this, true)))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Reads

static void OnSectionReadDone(void *argument, int failed)
{
    TheTrackStreamer.OnSectionRead((TrackStreamingSection *)argument, failed != 0);
}

static void OnGroupReadDone(void *argument, int failed)
{
    TheTrackStreamer.OnGroupRead((SectionGroup *)argument, failed != 0);
}

// The completion of one section's bytes (alone or in its group).
static void CompleteSection(TrackStreamer *t, TrackStreamingSection *s, bool failed)
{
    if (s->State != SECTION_READING)
        return;
    if (failed)
    {
        // Takes the section out of the reading state first, so it is freed as merely allocated and
        // LoadedCount, not yet raised for it, stays right.
        s->State = SECTION_ALLOCATED;
        RefuseSection(t, s, "the stream file could not be read");
        return;
    }
    s->ResidentSize = (int32_t)s->Size;
    s->State = SECTION_LOADED;
    t->LoadedCount++;
    t->CompletedLoads++;
    s->LoadedFrame = t->Frame;
    for (int n = 0; n < STREAMER_POSITIONS; n++)
        if (s->WantedMask & (1 << n))
        {
            t->Positions[n].LoadedCount++;
            t->Positions[n].LoadedBytes += s->Size;
        }
    // Collision stays loaded until SwitchOnCollision picks it. A section that stopped being wanted
    // during the read also stays loaded, and FreeOldestUnwantedLoaded can release it.
    if (s->WantedMask != 0 && !IsCollisionSection(s->SectionNumber))
        Activate(t, s);
}

void TrackStreamer::OnSectionRead(TrackStreamingSection *section, bool failed)
{
    ReadsInFlight--;
    CompleteSection(this, section, failed);
}

void TrackStreamer::OnGroupRead(SectionGroup *group, bool failed)
{
    // A group is one request, so it lowers the count once, however many members it completes.
    ReadsInFlight--;
    SectionGroupMember *m = group->GetMembers();
    for (int i = 0; i < group->GetMemberCount(); i++)
        if (TrackStreamingSection *s = m[i].Section.Get())
            CompleteSection(this, s, failed);
}

static bool StartRead(TrackStreamer *t, TrackStreamingSection *s)
{
    // A group is read whole only when its members were placed together.
    SectionGroup *g = s->Group.Get();
    bool grouped = g != nullptr;
    uint8_t *groupBase = nullptr;
    if (grouped)
    {
        SectionGroupMember *m = g->GetMembers();
        // Where the group would have to start if the first member is in its place. The loop then
        // checks each member against it, and one mismatch makes this a read of the single section.
        groupBase = SectionMemory(m[0].Section.Get()) - m[0].Offset128 * TS_MEMORY_ALIGNMENT;
        for (int i = 0; i < g->GetMemberCount() && grouped; i++)
            grouped = m[i].Section->State == SECTION_ALLOCATED &&
                      SectionMemory(m[i].Section.Get()) == groupBase + m[i].Offset128 * TS_MEMORY_ALIGNMENT;
    }
    // Count and state are set before the request is queued, so a completion finds them in place
    // however early it comes; CompleteSection ignores a section that is not being read.
    t->ReadsInFlight++;
    int handle = 0;
    if (grouped)
    {
        SectionGroupMember *m = g->GetMembers();
        for (int i = 0; i < g->GetMemberCount(); i++)
            m[i].Section->State = SECTION_READING;
        // Groups come from stream file 1, which GroupIsSound required of each member, and one read
        // fills all the spans in their file layout.
        handle = AddQueuedFile(groupBase, t->FileNames[1], (int)g->FileOffset, (int)g->TotalSize, OnGroupReadDone, g);
        if (handle == 0)
            for (int i = 0; i < g->GetMemberCount(); i++)
                m[i].Section->State = SECTION_ALLOCATED;
    }
    else
    {
        s->State = SECTION_READING;
        handle = AddQueuedFile(SectionMemory(s), t->FileNames[s->FileIndex], (int)s->FileOffset, (int)s->Size,
                               OnSectionReadDone, s);
        if (handle == 0 && s->State == SECTION_READING)
            s->State = SECTION_ALLOCATED;
    }
    // Nothing was queued, so no completion will lower the count; it is taken back here, and the
    // section stays allocated for a later try.
    if (handle == 0)
    {
        t->ReadsInFlight--;
        return false;
    }
    SetQueuedFilePriority(handle, STREAMER_READ_PRIORITY, QUEUEDFILE_DEFAULT_PIECE);
    return true;
}

// Starts reads while fewer than two are in flight; false when a read could not
// be queued (no request record is free): the phases wait for the next frame.
static bool IssueReads(TrackStreamer *t)
{
    while (t->ReadsInFlight < STREAMER_MAX_READS)
    {
        TrackStreamingSection *best = nullptr;
        int bestKey = 0;
        for (int i = 0; i < t->WantedCount; i++)
        {
            TrackStreamingSection *s = t->Wanted[i];
            // Picks up a section that was loaded while nobody wanted it and is wanted again: it
            // needs no read, just activation. Collision is left to SwitchOnCollision.
            if (s->State == SECTION_LOADED && !IsCollisionSection(s->SectionNumber))
            {
                Activate(t, s);
                // Refused: it left the wanted list, and the next one took its place.
                if (s->Marks & SECTION_MARK_REFUSED)
                {
                    i--;
                    continue;
                }
            }
            if (s->State != SECTION_ALLOCATED)
                continue;
            // -1 puts a group member ahead of keys from 0 upwards. Equal keys go to the section
            // earlier in the wanted list.
            const int key = s->Group.IsNull() ? s->PriorityKey : -1;
            if (best == nullptr || key < bestKey)
            {
                best = s;
                bestKey = key;
            }
        }
        if (best == nullptr)
            return true;
        if (!StartRead(t, best))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The phase machine

static void FinishPhases(TrackStreamer *t)
{
    // InitialLoad ends here, so later refusals are not counted as needed. The callback is handed
    // on instead of called, and then cleared so that it is passed on once.
    t->Phase = LOADING_IDLE;
    t->InitialLoad = 0;
    if (gWorldStreamerLinks.RequestSkyRefresh != nullptr)
        gWorldStreamerLinks.RequestSkyRefresh();
    if (t->Callback != nullptr)
    {
        SetAfterLoadCallback(t->Callback, t->CallbackArgument);
        t->Callback = nullptr;
        t->CallbackArgument = nullptr;
    }
}

// Unloads the active sections of a kind that are no longer wanted; true when any was.
static bool UnloadUnwantedOfKind(TrackStreamer *t, bool (*kind)(int))
{
    bool any = false;
    for (int i = 0; i < t->SectionCount; i++)
    {
        TrackStreamingSection *s = &t->Sections[i];
        if (s->WantedMask == 0 && s->State == SECTION_ACTIVE && kind(s->SectionNumber))
        {
            Deactivate(t, s);
            any = true;
        }
    }
    return any;
}

// Runs phase after phase until something has to wait: a read, an unload in this step, a lent block
// or the car loader. The state lives in Phase, so the next call carries on from the same place.
static void RunPhases(TrackStreamer *t)
{
    while (!t->Busy)
    {
        if (t->Phase == LOADING_IDLE || t->UserBlocks > 0 || !t->HasArena())
            return;
        if (gWorldStreamerLinks.IsCarLoaderBusy != nullptr && gWorldStreamerLinks.IsCarLoaderBusy())
            return;
        if (t->Phase % 2 == 0)
        {
            if (!IssueReads(t) || t->ReadsInFlight > 0)
                return;
            // The allocation phase stopped at its limit, so it gets another turn before the kind
            // is finished.
            if (t->MoreToAllocate)
                t->Phase--;
            else if (t->Phase == LOADING_REGULAR_SECTIONS)
            {
                FinishPhases(t);
                return;
            }
            else
                t->Phase++;
            continue;
        }
        // Allocation may free and drop sections, which must not happen under a running read.
        if (t->ReadsInFlight > 0)
            return;
        // Old textures go once the new ones have been through their phases, and old geometry
        // likewise one stage later, so the previous set stays in the world while its replacement
        // loads.
        bool unloaded = false;
        if (t->Phase == ALLOCATING_GEOMETRY_SECTIONS)
            unloaded = UnloadUnwantedOfKind(t, IsTextureSection);
        else if (t->Phase == ALLOCATING_REGULAR_SECTIONS)
            unloaded = UnloadUnwantedOfKind(t, IsGeometrySection);
        if (unloaded)
        {
            t->Busy = 1;
            return;
        }
        if (!AllocateWanted(t))
            return;
        // Sections dropped to make way for textures or geometry get another chance in the later
        // phases. What the regular phase drops stays off the list, since bringing it back would
        // undo the room just made.
        if (t->Phase == ALLOCATING_TEXTURE_SECTIONS || t->Phase == ALLOCATING_GEOMETRY_SECTIONS)
            RestoreDropped(t);
        t->Phase++;
    }
}

// Asks the race to wait while a position is about to enter collision that is
// not loaded, and to go on when none is near any more.
static void CheckEnteringCollision(TrackStreamer *t)
{
    if (gWorldRaceLinks.GetRaceCoordinatorState == nullptr)
        return;
    float soonest = 99.0f;
    for (int i = 0; i < t->WantedCount; i++)
    {
        const TrackStreamingSection *s = t->Wanted[i];
        if (!IsCollisionSection(s->SectionNumber) || IsResident(s))
            continue;
        const VisibleSection *outline = TheVisibleSectionManager.Find(GetDrivableSectionNumber(s->SectionNumber));
        if (outline == nullptr)
            continue;
        for (const StreamingPosition &p : t->Positions)
        {
            if (!p.Valid)
                continue;
            const bVector2 now(p.X, p.Y);
            const bVector2 later = now + bVector2(p.VelocityX, p.VelocityY) * 0.01f;
            const float e = outline->DistanceTo(now, 1000.0f), f = outline->DistanceTo(later, 1000.0f);
            float time = 99.0f;
            // Time to contact, from the distance now and 0.01 seconds later. With 10 now and 9.5
            // then, it is 10 / 0.5 * 0.01 = 0.2 seconds. A position already inside counts as 0,
            // and one moving away as 99.
            if (f < e)
                time = bMin(e / (e - f) * 0.01f, 99.0f);
            else if (e == 0.0f)
                time = 0.0f;
            soonest = bMin(soonest, time);
        }
    }
    const int state = gWorldRaceLinks.GetRaceCoordinatorState();
    const int next = gWorldStreamerLinks.GetRaceCoordinatorNextState != nullptr
                         ? gWorldStreamerLinks.GetRaceCoordinatorNextState()
                         : -1;
    // Half a second is the border in both directions. With no unloaded collision wanted, soonest
    // is still 99, so a waiting race is told to go on.
    if (state == 4 && soonest < 0.5f)
    {
        if (gWorldStreamerLinks.QueueRaceCoordinatorEnterState != nullptr)
            gWorldStreamerLinks.QueueRaceCoordinatorEnterState(2);
    }
    else if (state == 1 && (next == 2 || next == 4) && soonest > 0.5f)
    {
        if (gWorldStreamerLinks.QueueRaceCoordinatorStateChange != nullptr)
            gWorldStreamerLinks.QueueRaceCoordinatorStateChange(4);
    }
}

// Meant to run once a frame: Frame is the clock behind LastWantedFrame and the other frame stamps.
// Clearing Busy at the end limits a pause to one call.
void TrackStreamer::Service()
{
    Frame++;
    if (!Busy)
        RunPhases(this);
    CheckEnteringCollision(this);
    Busy = 0;
}

// A wait for the phase machine: each look runs the phases once. It ends when
// the goal holds (every wanted section in, or only the phase idle), when a lent
// block stops the phases, or when two looks in a row moved nothing (no read in
// flight, no phase or load change).
struct PhaseWait
{
    TrackStreamer *Streamer;
    bool WholeSet;
    // What the previous look saw; RunPhasesOnce compares the present values with these to tell
    // whether anything moved.
    int32_t Phase, Reads, Loads;
    int32_t Unmoved;
};

static bool PhaseWaitEnds(const PhaseWait *w)
{
    const TrackStreamer *t = w->Streamer;
    const bool goal = w->WholeSet ? t->IsIdle() : t->Phase == LOADING_IDLE;
    return goal || t->UserBlocks > 0 || w->Unmoved >= 2;
}

static bool RunPhasesOnce(void *context)
{
    PhaseWait *w = (PhaseWait *)context;
    TrackStreamer *t = w->Streamer;
    if (PhaseWaitEnds(w))
        return true;
    // No Service call clears the flag during a wait, so it is done here; otherwise an unload would
    // stop the phases for good.
    t->Busy = 0;
    RunPhases(t);
    // A read still in flight counts as movement. Recognising a stalled read is left to
    // bWaitForReads, so Unmoved grows only when there is nothing to wait for.
    const bool moved = t->Phase != w->Phase || t->ReadsInFlight != w->Reads || t->CompletedLoads != w->Loads ||
                       t->ReadsInFlight > 0;
    w->Unmoved = moved ? 0 : w->Unmoved + 1;
    w->Phase = t->Phase;
    w->Reads = t->ReadsInFlight;
    w->Loads = t->CompletedLoads;
    return PhaseWaitEnds(w);
}

// Runs the phases and services the reads until the wait ends; false when the
// reads stalled.
static bool RunPhasesUntil(TrackStreamer *t, bool wholeSet)
{
    PhaseWait w = {t, wholeSet, t->Phase, t->ReadsInFlight, t->CompletedLoads, 0};
    const bool settled = bWaitForReads(RunPhasesOnce, &w, READ_WAIT_QUEUED_READS, "TrackStreamer");
    t->Busy = 0;
    return settled;
}

// Can return before the streamer is idle, after a stall or while a block is lent; IsIdle gives the
// real state.
void TrackStreamer::WaitUntilIdle()
{
    RunPhasesUntil(this, true);
}

void TrackStreamer::RefreshAndWait()
{
    Refresh();
    WaitUntilIdle();
}

// Deferred sections count as settled, because they did not fit and waiting longer would not bring
// them in.
bool TrackStreamer::IsIdle() const
{
    if (Phase != LOADING_IDLE)
        return false;
    for (int i = 0; i < WantedCount; i++)
        if (!IsResident(Wanted[i]) && !(Wanted[i]->Marks & SECTION_MARK_DEFERRED))
            return false;
    return true;
}

// While idle, the callback is passed on at once. Otherwise it waits for FinishPhases and replaces
// one set before; null then removes it.
void TrackStreamer::SetCompletionCallback(StreamerCallback callback, void *argument)
{
    if (Phase == LOADING_IDLE)
    {
        if (callback != nullptr)
            SetAfterLoadCallback(callback, argument);
        return;
    }
    Callback = callback;
    CallbackArgument = argument;
}

// ---------------------------------------------------------------------------
// Collision entry

static void SwitchOnCollision(TrackStreamer *t)
{
    // Switches on at most one collision section a call, the first loaded one in wanted order. 0
    // stands for none.
    int number = 0;
    for (int i = 0; i < t->WantedCount && number == 0; i++)
        if (t->Wanted[i]->State == SECTION_LOADED && IsCollisionSection(t->Wanted[i]->SectionNumber))
            number = t->Wanted[i]->SectionNumber;
    // The choice passes through the input log, and what comes back is used from here on, even if
    // it differs from what this run has loaded.
    if (gWorldStreamerLinks.JoylogValue != nullptr)
        number = (int)(int16_t)gWorldStreamerLinks.JoylogValue((uint32_t)(uint16_t)number, 16,
                                                               kJoylogChannelTrackStreamer);
    // Read timing differs between runs, so a replay stores which collision came in at each update.
    // 0 is recorded as well, which keeps one value per update. The initial load is left out.
    if (!t->InitialLoad)
    {
        if (gWorldStreamerLinks.IsReplayPlaying != nullptr && gWorldStreamerLinks.IsReplayPlaying())
        {
            if (gWorldStreamerLinks.ReplayReadInput != nullptr)
                number = (int)(int16_t)gWorldStreamerLinks.ReplayReadInput(16, kReplayChannelTrackStreamer);
        }
        else if (gWorldStreamerLinks.IsReplayRecording != nullptr && gWorldStreamerLinks.IsReplayRecording())
        {
            if (gWorldStreamerLinks.ReplayWriteInput != nullptr)
                gWorldStreamerLinks.ReplayWriteInput((uint32_t)(uint16_t)number, 16, kReplayChannelTrackStreamer);
        }
    }
    if (number == 0)
        return;
    TrackStreamingSection *s = t->FindSection(number);
    if (s == nullptr)
        return;
    // A replayed number can name a section whose read has not ended here. The wait brings it in
    // within the same update as in the recording.
    if (s->State == SECTION_READING && s->WantedMask != 0 &&
        !bWaitForReads(SectionNotReading, s, READ_WAIT_QUEUED_READS, "TrackStreamer collision"))
        return;
    if (s->State == SECTION_LOADED)
        Activate(t, s);
}

// The wanted set comes first, so collision is picked from the current list. Frozen stops only the
// rebuilding; collision already loaded can still be switched on.
void TrackStreamer::Update()
{
    if (Sections == nullptr || !HasArena())
        return;
    if (!Frozen)
    {
        int computed[STREAMER_POSITIONS];
        if (CheckPositions(this, computed))
            SetWantedSections(computed[0], computed[1]);
    }
    SwitchOnCollision(this);
}

// ---------------------------------------------------------------------------
// Snapshot

void TrackStreamer::DoSnapshot(SnapshotStream *stream)
{
    // The same calls write and read, so their order is the snapshot's format.
    stream->BeginBlock("TrackStreamer");
    for (StreamingPosition &p : Positions)
    {
        stream->Value32(&p.Source);
        stream->Value32(&p.X);
        stream->Value32(&p.Y);
        stream->Value32(&p.VelocityX);
        stream->Value32(&p.VelocityY);
        stream->Value8(&p.Valid);
        stream->Value16(&p.LastComputedSection);
        stream->Value32(&p.StableCount);
        stream->Value16(&p.CurrentSection);
    }
    for (int16_t &extra : ExtraSections)
        stream->Value16(&extra);
    stream->Value8(&Frozen);
    if (stream->IsReading())
    {
        const int s0 = Positions[0].CurrentSection, s1 = Positions[1].CurrentSection;
        // The sections read become current through the wanted set.
        Positions[0].CurrentSection = Positions[1].CurrentSection = 0;
        SetWantedSections(s0, s1);
        // The sections must be in before the active flags below can be applied to them. Waiting
        // for the phases to become idle is enough here.
        RunPhasesUntil(this, false);
    }
    // One flag for each wanted collision section, without its number, so the reader must arrive at
    // the same list order as the writer.
    for (int i = 0; i < WantedCount; i++)
    {
        TrackStreamingSection *s = Wanted[i];
        if (!IsCollisionSection(s->SectionNumber))
            continue;
        uint8_t active = s->State == SECTION_ACTIVE ? 1 : 0;
        stream->Value8(&active);
        if (!stream->IsReading())
            continue;
        if (active && s->State == SECTION_LOADED)
        {
            Activate(this, s);
            if (s->Marks & SECTION_MARK_REFUSED)
                i--;
        }
        else if (!active && s->State == SECTION_ACTIVE)
        {
            // Takes the chunks out of the world but keeps the memory, unlike Deactivate, so the
            // section can be switched on again without a read.
            UnloadChunks((bChunk *)SectionMemory(s), s->ResidentSize, SectionName(s));
            ActiveCount--;
            s->State = SECTION_LOADED;
        }
    }
    stream->EndBlock();
}

// ---------------------------------------------------------------------------
// Chunks

static void IndexSections(TrackStreamer *t)
{
    for (int32_t &i : sSectionIndex)
        i = -1;
    for (int i = 0; i < t->SectionCount; i++)
    {
        const int number = t->Sections[i].SectionNumber;
        if (number >= 0 && number < SECTION_NUMBER_LIMIT && sSectionIndex[number] < 0)
            sSectionIndex[number] = i;
    }
}

// The tables are used where they lie in the chunk and are not copied, so the chunk has to stay in
// memory until UnloadChunk is called for it.
int TrackStreamer::LoadChunk(bChunk *chunk)
{
    const uint32_t id = chunk->GetID();
    ChunkSpan span = GetChunkRecords(chunk);
    switch (id)
    {
    case BCHUNK_STREAMING_SECTIONS:
    {
        // Sections of the old table must be released while that table is still the current one.
        if (Sections != nullptr)
            UnloadAll();
        bFree(Wanted);
        Sections = (TrackStreamingSection *)span.Data;
        SectionCount = (int32_t)span.Count(sizeof(TrackStreamingSection));
        if (SectionCount == 0)
            Sections = nullptr;
        // One pointer per section is enough, because a section is on the wanted list at most once.
        Wanted = SectionCount > 0
                     ? (TrackStreamingSection **)bMalloc((int)sizeof(TrackStreamingSection *) * SectionCount, 0)
                     : nullptr;
        WantedCount = 0;
        // These fields share the record with the file's data, so they are set here and not taken
        // from the file.
        for (int i = 0; i < SectionCount; i++)
        {
            TrackStreamingSection &s = Sections[i];
            s.Marks = 0;
            s.WantedMask = 0;
            s.State = SECTION_NOT_RESIDENT;
            s.LastWantedFrame = s.UnloadFrame = s.LoadedFrame = s.PriorityKey = 0;
            s.Memory = (uint8_t *)nullptr;
            s.Group = (SectionGroup *)nullptr;
            s.ResidentSize = 0;
        }
        // The index goes first, because checking the groups looks up their members by number.
        IndexSections(this);
        CheckStreamingRecords(this);
        return 1;
    }
    case BCHUNK_STREAMING_UNREAD:
        UnreadChunk = chunk->GetData();
        return 1;
    case BCHUNK_STREAMING_BARRIERS:
        BarrierLines = (StreamingBarrierLine *)span.Data;
        BarrierLineCount = (int32_t)span.Count(sizeof(StreamingBarrierLine));
        return 1;
    case BCHUNK_SECTION_GROUPS:
        GroupsStart = span.Data;
        GroupsEnd = span.Data + span.Size;
        // The sections may already be loaded, so their links to the groups are made now; otherwise
        // the section chunk makes them when it arrives.
        CheckStreamingRecords(this);
        return 1;
    default:
        return 0;
    }
}

int TrackStreamer::UnloadChunk(bChunk *chunk)
{
    switch (chunk->GetID())
    {
    case BCHUNK_STREAMING_SECTIONS:
        // Waits for reads and frees the sections first, as both need the table that is about to
        // go.
        if (Sections != nullptr)
            UnloadAll();
        DetachGroups(this);
        Sections = nullptr;
        SectionCount = 0;
        bFree(Wanted);
        Wanted = nullptr;
        WantedCount = 0;
        for (int32_t &i : sSectionIndex)
            i = -1;
        return 1;
    case BCHUNK_STREAMING_UNREAD:
        UnreadChunk = nullptr;
        return 1;
    case BCHUNK_STREAMING_BARRIERS:
        BarrierLines = nullptr;
        BarrierLineCount = 0;
        return 1;
    case BCHUNK_SECTION_GROUPS:
        // Sections must let go of their groups before the records disappear; afterwards they are
        // read one at a time.
        DetachGroups(this);
        GroupsStart = GroupsEnd = nullptr;
        return 1;
    default:
        return 0;
    }
}

int LoadStreamingSectionChunk(bChunk *chunk)
{
    return TheTrackStreamer.LoadChunk(chunk);
}

int UnloadStreamingSectionChunk(bChunk *chunk)
{
    return TheTrackStreamer.UnloadChunk(chunk);
}
