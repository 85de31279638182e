// The interactive music library's calls: players and their data, parts and
// their stream slots, the calls on handles, and the service the stream layer
// runs.
#include "medialib/music/MusicInternal.h"

#include "base/core/PrintChannels.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

// Holds the library's shared state and the public calls that act on it. A handle has part bits in
// its low 24 bits, a data id bit in the next four and an instance bit in the top four; Selects
// matches it against loaded players, and FirstPart or EachPart narrow it to open parts. The order
// of use is PATH_load, PATH_openpart, the calls on handles, then PATH_closepart, which unloads the
// player with its last part. Opening the first part starts the stream layer's service, whose
// callbacks enter PATH_service to run events, fades and segment advances.
PathState gPath;

namespace
{

// Passes of the event queue after the player update (events queueing events).
constexpr int kEventPasses = 16;

// False while PATH_service or PATH_playevent works on the players. Calls guarded by it return
// PATH_ERR_BUSY when made from an event callback during a service, and a service that comes in
// during PATH_playevent is dropped.
bool Usable() { return gPath.Initialised && !gPath.Busy; }

bool Selects(const PathPlayer &player, uint32_t handle)
{
    // Id bits and instance bits must both overlap. Data id 2 in its first instance has the handle
    // 0x14FFFFFF, which 0x14000001 selects and 0x24000001 does not; 0xFFFFFFFF selects each loaded
    // player.
    return player.Loaded() && (handle & player.Handle & 0x0F000000u) && (handle & player.Handle & 0xF0000000u);
}

template <typename F> void EachPart(uint32_t handle, F f)
{
    for (PathPlayer &player : gPath.Players)
        if (Selects(player, handle))
            for (int p = 0; p < PATH_PARTS; p++)
                if ((handle >> p & 1) && player.Parts[p] != nullptr) f(player, *player.Parts[p]);
}

// The lowest selected part; null none.
PathPart *FirstPart(uint32_t handle, PathPlayer **owner = nullptr)
{
    for (PathPlayer &player : gPath.Players)
        if (Selects(player, handle))
            for (int p = 0; p < PATH_PARTS; p++)
                if ((handle >> p & 1) && player.Parts[p] != nullptr)
                {
                    if (owner != nullptr) *owner = &player;
                    return player.Parts[p];
                }
    return nullptr;
}

bool AnyPart()
{
    for (const PathPlayer &player : gPath.Players)
        for (const PathPart *part : player.Parts)
            if (part != nullptr) return true;
    return false;
}

void ServiceNormal() { PATH_service(PATH_SERVICE_NORMAL); }
void ServiceFast() { PATH_service(PATH_SERVICE_FAST); }

// The lead part: the latest started of the parts with a current segment;
// parts that follow a lead beat by beat lead only when no other part plays.
void FindLead(PathPlayer &player)
{
    // LeadStart and LeadBeat keep their last values when no part qualifies, so LeadBeat can
    // outlive its part.
    player.LeadPart = -1;
    bool followers = false;
    for (const PathPart *part : player.Parts)
        followers |= part != nullptr && part->CurrentRecord >= 0 && part->Node >= 0 && !part->Fast;
    for (int p = 0; p < PATH_PARTS; p++)
    {
        const PathPart *part = player.Parts[p];
        if (part == nullptr || part->CurrentRecord < 0 || part->Node < 0 || (followers && part->Fast)) continue;
        if (player.LeadPart < 0 || part->SegmentStart > player.LeadStart)
        {
            player.LeadPart = p;
            player.LeadStart = part->SegmentStart;
            player.LeadBeat = PathNodeBeat(player.Node(part->Node));
        }
    }
}

// The normal service runs events and the parts with Fast clear, the fast service the parts with
// Fast set; fades of playing parts run in both.
void UpdatePlayer(PathPlayer &player, int kind)
{
    const bool fast = kind == PATH_SERVICE_FAST;
    const int32_t lookAhead = fast ? player.FastLookAhead : player.LookAhead;
    if (!fast) PathRunEvents(player);
    for (PathPart *part : player.Parts)
    {
        if (part == nullptr || part->Paused) continue;
        if (part->Node >= 0 && part->CurrentRecord >= 0) PathRunFades(player, *part);
        if ((part->Fast != 0) != fast) continue;
        if (part->PendingStart >= 0)
        {
            // A pending start is released half a look-ahead early: with the default 50 ms and a
            // start at 2000, from 1975 on. The part does not advance before that, nor in the same
            // pass.
            if (gPath.Now + lookAhead / 2 >= part->PendingStart)
            {
                gMpxLinks.SetPosition(part->Slot, 0);
                part->PendingStart = -1;
            }
            continue;
        }
        // The part advances ahead of time so the next segment can be queued: with StartOffset 200,
        // look-ahead 50 and NextStart 10000, from 9750 on.
        if (gMpxLinks.GetCount(part->Slot) > 0 && part->NextStart >= 0 && part->StartOffset + gPath.Now + lookAhead >= part->NextStart)
        {
            if (part->Fades[0].Target == 0 && part->Fades[0].Curve != 0xFF && gMpxLinks.GetVolume(part->Slot) == 0)
                part->Fades[0].Curve = 0xFF;
            PathAdvance(player, *part);
        }
    }
    // Runs again while actions complete, so an event queued by another can start within the same
    // service. The bound keeps events that queue each other from holding the service without end.
    if (!fast)
        for (int pass = 0; pass < kEventPasses && PathRunEvents(player); pass++)
        {
        }
}

// An insertion sort that moves whole records, so a pointer to a player kept from before may
// afterwards lead to another one.
void SortPlayers()
{
    // Loaded players first, ascending by handle.
    for (int i = 1; i < PATH_PLAYERS; i++)
        for (int j = i; j > 0; j--)
        {
            PathPlayer &a = gPath.Players[j - 1], &b = gPath.Players[j];
            const bool swap = (!a.Loaded() && b.Loaded()) || (a.Loaded() && b.Loaded() && a.Handle > b.Handle);
            if (!swap) break;
            static PathPlayer spare;
            spare = a;
            a = b;
            b = spare;
        }
}

// A null Data is what marks a player as unloaded; LeadPart needs -1 because 0 is a part number.
void ClearPlayer(PathPlayer &player)
{
    std::memset(&player, 0, sizeof(player));
    player.LeadPart = -1;
}

} // namespace

const char *PATH_version() { return "V4.04.11"; }

// Resets the player records without closing slots, and leaves the callbacks as they are.
int32_t PATH_init()
{
    for (PathPlayer &player : gPath.Players) ClearPlayer(player);
    gPath.Initialised = true;
    gPath.Busy = false;
    gPath.Paused = false;
    gPath.DebugFlags = 0x100;
    gPath.DefaultScale = 100;
    gPath.ServiceOpen = false;
    // Far in the past, but halved so that subtracting it from a non-negative clock below 2^30 does
    // not overflow.
    gPath.LastSyncQueue = INT32_MIN / 2;
    return 0;
}

void PATH_shutdown()
{
    // The slot numbers are in the part records, so the slots are closed before the players are
    // cleared. The parts' memory belongs to the caller and is not freed.
    for (PathPlayer &player : gPath.Players)
        for (PathPart *&part : player.Parts)
            if (part != nullptr)
            {
                gMpxLinks.CloseStream(part->Slot);
                part = nullptr;
            }
    if (gPath.ServiceOpen) gMpxLinks.Close();
    for (PathPlayer &player : gPath.Players) ClearPlayer(player);
    gPath.ServiceOpen = false;
    gPath.Initialised = false;
    gPath.Busy = false;
    gPath.Paused = false;
    gPath.DebugFlags = 0;
}

// Builds the player in a local record first, so bad data leaves the loaded players unchanged. The
// result is the data id, not a handle.
int32_t PATH_load(const uint8_t *data, size_t size)
{
    if (!gPath.Initialised) PATH_init();
    if (gPath.Busy) return PATH_ERR_BUSY;
    PathPlayer *free = nullptr;
    int instances = 0;
    for (PathPlayer &player : gPath.Players)
    {
        if (!player.Loaded() && free == nullptr) free = &player;
        if (player.Loaded() && data != nullptr && size > PATH_DATA_ID && player.Data[PATH_DATA_ID] == data[PATH_DATA_ID]) instances++;
    }
    if (free == nullptr) return PATH_ERR_FULL;
    PathPlayer loaded;
    ClearPlayer(loaded);
    if (!PathReadData(data, size, &loaded)) return PATH_ERR_BAD_DATA;
    const int id = data[PATH_DATA_ID];
    uint32_t instance = 0;
    // Takes the lowest instance bit that no player with the same id holds. A second copy of data
    // id 1 gets bit 29 and the handle 0x22FFFFFF; a fifth is refused with PATH_ERR_FULL.
    for (int bit = 0; bit < 4 && instance == 0; bit++)
    {
        bool used = false;
        for (const PathPlayer &player : gPath.Players)
            used |= player.Loaded() && player.Data[PATH_DATA_ID] == id && (player.Handle >> (28 + bit) & 1);
        if (!used) instance = 1u << (28 + bit);
    }
    if (instance == 0) return PATH_ERR_FULL;
    (void)instances;
    loaded.Handle = 1u << (24 + id) | instance | 0x00FFFFFFu;
    loaded.LookAhead = 50;
    loaded.FastLookAhead = 10;
    for (int i = 0; i < 3; i++)
    {
        loaded.FadeTime[i] = 1000;
        loaded.FadeCurve[i] = 1;
    }
    for (int e = 0; e < loaded.EventCount; e++)
    {
        const uint8_t *event = data + 4 * (size_t)(int16_t)PathU16(data + loaded.EventTable + 2 * (size_t)e);
        // Bit 29 of an event's flags makes it start disabled. The state is kept in the player
        // because actions change it while the data stays constant.
        if (PathU32(event + 12) & 1u << 29) loaded.Disabled[e / 8] |= (uint8_t)(1 << (e % 8));
    }
    *free = loaded;
    return id;
}

void PATH_setcallbacks(PathNodeCallback node, PathEventCallback eventDone)
{
    gPath.NodeCallback = node;
    gPath.EventCallback = eventDone;
}

int32_t PATH_partmemsize(int32_t segmentRecords, int32_t bankParameter)
{
    const int32_t bytes = gMpxLinks.BankMemorySize(segmentRecords, bankParameter) + segmentRecords * 16 + PATH_PART_RECORD;
    return (bytes + 15) & ~15;
}

// Opens the lowest part bit of the handle in the first player selected. The memory holds the part
// record, 16 bytes per segment record, then the stream's share; it stays in use until the part is
// closed, so the caller must keep it alive that long.
int32_t PATH_openpart(uint32_t handle, const char *fileName, int32_t leadTime, int32_t bankParameter,
                      int32_t segmentRecords, int32_t streamParameter, void *memory, int32_t size)
{
    if (!Usable()) return PATH_ERR_BUSY;
    PathPlayer *player = nullptr;
    for (PathPlayer &candidate : gPath.Players)
        if (Selects(candidate, handle))
        {
            player = &candidate;
            break;
        }
    int number = -1;
    for (int p = 0; p < PATH_PARTS && number < 0; p++)
        if (handle >> p & 1) number = p;
    if (player == nullptr || number < 0) return PATH_ERR_NO_PART;
    if (player->Parts[number] != nullptr) return PATH_ERR_FULL;
    if (memory == nullptr || fileName == nullptr || segmentRecords < 1 || segmentRecords > 31 ||
        ((uintptr_t)memory & 7) != 0 || size < PATH_partmemsize(segmentRecords, bankParameter))
        return PATH_ERR_BAD_DATA;
    PathPart *part = new (memory) PathPart{};
    part->Number = (uint8_t)number;
    part->Scale = (uint8_t)gPath.DefaultScale;
    // Zero would mean a running fade or node 0, so these fields get their own empty values after
    // the record is cleared.
    for (PathFade &fade : part->Fades) fade.Curve = 0xFF;
    part->RepeatCounter = 31;
    part->RecordCount = (uint8_t)segmentRecords;
    part->StartOffset = (uint16_t)leadTime;
    // Parts with a lead time of up to 49 ms belong to the fast service and use its look-ahead.
    part->Fast = leadTime <= 49 ? 1 : 0;
    part->LoopNode = -1;
    part->CurrentRecord = -1;
    part->Volume = -1;
    part->Node = -1;
    part->SegmentNode = -1;
    part->NextStart = -1;
    part->PendingStart = -1;
    part->LastSegmentId = -1;
    part->SyncTime = -1;
    std::snprintf(part->FileName, sizeof(part->FileName), "%s", fileName);
    const char *base = fileName;
    for (const char *c = fileName; *c != 0; c++)
        if (*c == '/' || *c == '\\' || *c == ':') base = c + 1;
    char name[80];
    // The player's index goes in front, so the same file opened in two players gets two names. In
    // the second player "C:/Music/Act1.MUS" gives "2act1 mus"; longer names are cut at 10
    // characters.
    std::snprintf(name, sizeof(name), "%x%s", (unsigned)(player - gPath.Players) + 1, base);
    int n = 0;
    for (; name[n] != 0 && n < 10; n++)
    {
        char c = name[n];
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        part->StreamName[n] = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : ' ';
    }
    part->StreamName[n] = 0;
    part->Records = (PathSegmentRecord *)((uint8_t *)memory + PATH_PART_RECORD);
    uint8_t *stream = (uint8_t *)memory + PATH_PART_RECORD + 16 * segmentRecords;
    const int32_t slot = gMpxLinks.OpenStream(part->StreamName, bankParameter, segmentRecords, streamParameter, stream,
                                             size - (int32_t)(stream - (uint8_t *)memory));
    if (slot < 0) return slot;
    part->Slot = slot;
    // Tested before the part is entered below, since AnyPart would otherwise be true already and
    // the service would not be opened.
    if (!AnyPart() && !gPath.ServiceOpen)
    {
        gMpxLinks.Open(ServiceNormal, ServiceFast);
        gPath.ServiceOpen = true;
    }
    player->Parts[number] = part;
    return 0;
}

int32_t PATH_closepart(uint32_t handle)
{
    if (!Usable()) return PATH_ERR_BUSY;
    PathPlayer *player = nullptr;
    PathPart *part = FirstPart(handle, &player);
    if (part == nullptr) return PATH_ERR_NO_PART;
    gMpxLinks.CloseStream(part->Slot);
    player->Parts[part->Number] = nullptr;
    bool empty = true;
    for (PathPart *other : player->Parts) empty &= other == nullptr;
    // A player without parts is unloaded, so PATH_load must run before its data can be used again.
    if (empty)
    {
        ClearPlayer(*player);
        SortPlayers();
    }
    if (!AnyPart() && gPath.ServiceOpen)
    {
        gMpxLinks.Close();
        gPath.ServiceOpen = false;
    }
    return 0;
}

int32_t PATH_loadbank(uint32_t handle, int32_t bank, int32_t parameter)
{
    if (!Usable()) return PATH_ERR_BUSY;
    PathPart *part = FirstPart(handle);
    if (part == nullptr) return PATH_ERR_NO_PART;
    // STAND-IN: the banks' memory limits are the stream layer's; its own
    // bank tables will decide what to unload before a load.
    return gMpxLinks.LoadBank(part->Slot, part->FileName, bank, parameter);
}

int32_t PATH_unloadbank(uint32_t handle, int32_t bank)
{
    if (!Usable()) return PATH_ERR_BUSY;
    PathPart *part = FirstPart(handle);
    return part == nullptr ? PATH_ERR_NO_PART : gMpxLinks.UnloadBank(part->Slot, bank);
}

int32_t PATH_setpartfade(uint32_t handle, int32_t first, int32_t second)
{
    if (!Usable()) return PATH_ERR_BUSY;
    PathPart *part = FirstPart(handle);
    return part == nullptr ? PATH_ERR_NO_PART : gMpxLinks.SetFade(part->Slot, first, second);
}

int32_t PATH_playevent(uint32_t handle, int32_t event)
{
    if (!Usable()) return PATH_ERR_BUSY;
    gPath.Busy = true;
    int32_t result = 0;
    for (PathPlayer &player : gPath.Players)
    {
        // The event value carries the data id in bits 8 to 11: 0x205 is event 5 of data id 2. One
        // player's failure does not stop the others, and the last failure is returned.
        if (!Selects(player, handle) || player.Data[PATH_DATA_ID] != (event >> 8 & 15)) continue;
        const int number = event & 0xFF;
        if (number >= player.EventCount)
        {
            result = PATH_ERR_FULL;
            continue;
        }
        const int32_t queued = PathQueueDataEvent(player, number);
        if (queued < 0) result = queued;
    }
    gPath.Busy = false;
    return result;
}

// Queues the branch as a one-action event, so it happens in a later normal service and waits there
// until the part is idle or ending.
int32_t PATH_branchto(uint32_t handle, int32_t node)
{
    if (!Usable()) return PATH_ERR_BUSY;
    int32_t result = 0;
    for (PathPlayer &player : gPath.Players)
    {
        if (!Selects(player, handle)) continue;
        uint8_t event[2 * PATH_EVENT_LINE] = {};
        // The event callback will report this number. Time-out and limit stay 0, so the branch has
        // no deadline.
        event[12] = 0xFF;
        event[14] = 1;
        const uint32_t mask = handle | (player.Handle & 0xFF000000u);
        // Beat 0xFF reads as -1, so the node number is used directly, though -16 to -31 still name
        // variables.
        const uint32_t parameter = (uint32_t)(uint16_t)node | 0xFF0000u;
        std::memcpy(event + 16, &mask, 4);
        event[16 + 9] = 4;
        std::memcpy(event + 28, &parameter, 4);
        if (player.EventCountQueued >= PATH_QUEUED_EVENTS)
        {
            result = PATH_ERR_FULL;
            continue;
        }
        uint8_t *copy = PATHI_copyevent(player, event);
        result = copy != nullptr ? PathQueueEvent(player, copy) : PATH_ERR_FULL;
    }
    return result;
}

int32_t PATH_setvalue(uint32_t handle, int32_t value)
{
    if (!Usable()) return PATH_ERR_BUSY;
    EachPart(handle, [value](PathPlayer &, PathPart &part) {
        part.PreviousValue = part.Value;
        part.Value = (uint8_t)(value & 0x7F);
    });
    return 0;
}

int32_t PATH_pause(uint32_t handle, int32_t on)
{
    if (!Usable()) return PATH_ERR_BUSY;
    EachPart(handle, [on](PathPlayer &, PathPart &part) {
        part.Paused = on != 0;
        gMpxLinks.Pause(part.Slot, on != 0);
    });
    // The all-ones handle also halts PATH_service, so events and fades stand still and not just
    // the streams.
    if (handle == 0xFFFFFFFFu) gPath.Paused = on != 0;
    return 0;
}

int32_t PATH_stop(uint32_t handle)
{
    if (!Usable()) return PATH_ERR_BUSY;
    // Stops each open part of a selected player, whatever part bits the handle has. Queued events
    // stay, so a waiting branch can start a part again; PATH_clearevents removes them.
    for (PathPlayer &player : gPath.Players)
        if (Selects(player, handle))
            for (PathPart *part : player.Parts)
                if (part != nullptr)
                {
                    gMpxLinks.Stop(part->Slot);
                    part->Node = -1;
                    part->CurrentRecord = -1;
                    part->PendingStart = -1;
                    part->NextStart = -1;
                }
    return 0;
}

int32_t PATH_clearevents(uint32_t handle)
{
    if (!Usable()) return PATH_ERR_BUSY;
    for (PathPlayer &player : gPath.Players)
        if (Selects(player, handle))
            while (player.EventCountQueued > 0) PathRemoveEvent(player, 0, 2);
    return 0;
}

int32_t PATH_setvolume(uint32_t handle, int32_t scale)
{
    if (!Usable()) return PATH_ERR_BUSY;
    scale = scale > 100 ? 100 : scale < 0 ? 0 : scale;
    if (handle == 0xFFFFFFFFu) gPath.DefaultScale = scale;
    EachPart(handle, [scale](PathPlayer &, PathPart &part) {
        part.Scale = (uint8_t)scale;
        PathApplyVolume(part);
    });
    return 0;
}

int32_t PATH_fade(uint32_t handle, int32_t level, int32_t timeMs)
{
    if (!Usable()) return PATH_ERR_BUSY;
    // The level is a share of the part's scale: 80 at scale 50 gives 40. The part's own Volume and
    // Fades are not changed.
    EachPart(handle, [level, timeMs](PathPlayer &, PathPart &part) { gMpxLinks.Play(part.Slot, level * part.Scale / 100, timeMs, 0); });
    return 0;
}

int32_t PATH_setpan(uint32_t handle, int32_t value)
{
    if (!Usable()) return PATH_ERR_BUSY;
    EachPart(handle, [value](PathPlayer &, PathPart &part) { gMpxLinks.SetPan(part.Slot, part.Fades[1].Speaker, value); });
    return 0;
}

template <typename F> static int32_t EachPlayer(uint32_t handle, F f)
{
    if (!Usable()) return PATH_ERR_BUSY;
    for (PathPlayer &player : gPath.Players)
        if (Selects(player, handle)) f(player);
    return 0;
}

int32_t PATH_setfadetime(uint32_t handle, int32_t timeMs)
{
    // Index 0 is the volume fade; a later volume fade action overwrites this value.
    return EachPlayer(handle, [timeMs](PathPlayer &player) { player.FadeTime[0] = timeMs; });
}

int32_t PATH_setfadecurve(uint32_t handle, int32_t curve)
{
    return EachPlayer(handle, [curve](PathPlayer &player) { player.FadeCurve[0] = curve; });
}

int32_t PATH_setlookahead(uint32_t handle, int32_t normalMs, int32_t fastMs)
{
    return EachPlayer(handle, [normalMs, fastMs](PathPlayer &player) {
        player.LookAhead = normalMs;
        player.FastLookAhead = fastMs;
    });
}

int32_t PATH_status(uint32_t handle, PathStatus *out)
{
    if (!Usable()) return PATH_ERR_BUSY;
    PathPlayer *player = nullptr;
    PathPart *part = FirstPart(handle, &player);
    if (part == nullptr) return PATH_ERR_NO_PART;
    int32_t start = 0, position = 0;
    // The segment the stream layer reports can lag behind CurrentNode, as segments are queued
    // ahead. If no record holds its id, Node stays -1 but the id is still returned.
    const int32_t id = gMpxLinks.Status(part->Slot, &start, &position);
    PathStatus status{};
    status.Node = -1;
    status.CurrentNode = part->Node;
    const PathSegmentRecord *record = nullptr;
    for (int i = 0; i < part->RecordCount; i++)
        if (part->Records[i].Id == id && part->Records[i].Node >= 0) record = &part->Records[i];
    if (record == nullptr)
    {
        if (id >= 0 && (gPath.DebugFlags & 0x100))
            SysPrint(PRINT_CH_ALERT, "( %.8s )  PATH_status - currentrequest %d not found\n", part->StreamName, id);
    }
    else if (record->Node < player->NodeCount)
    {
        const uint8_t *node = player->Node(record->Node);
        status.Node = record->Node;
        status.SegmentKind = PathNodeKind(node);
        status.RepeatCounter = record->Repeat;
        status.PositionMs = start + position;
        const int bars = PathNodeBars(node), beatsPerBar = PathNodeBeatsPerBar(node);
        // With length 8000, 4 bars and 4 beats per bar, a beat is 500 and a bar 2000; position
        // 2600 is then 100 into the beat and 600 into the bar. Where the counts are zero, the
        // whole length is used.
        status.BeatMs = bars > 0 && beatsPerBar > 0 ? record->Length / (bars * beatsPerBar) : record->Length;
        status.BarMs = bars > 0 ? record->Length / bars : record->Length;
        status.InBeatMs = status.BeatMs > 0 ? position % status.BeatMs : 0;
        status.InBarMs = status.BarMs > 0 ? position % status.BarMs : 0;
    }
    if (out != nullptr) *out = status;
    return id;
}

int32_t PATH_eventcount(uint32_t handle)
{
    if (!Usable()) return PATH_ERR_BUSY;
    int32_t count = 0;
    for (const PathPlayer &player : gPath.Players)
        if (Selects(player, handle)) count += player.EventCountQueued;
    return count;
}

int32_t PATH_partslot(uint32_t handle)
{
    if (!Usable()) return PATH_ERR_BUSY;
    const PathPart *part = FirstPart(handle);
    return part == nullptr ? PATH_ERR_NO_PART : part->Slot;
}

int32_t PATH_partstate(uint32_t handle)
{
    if (!Usable()) return PATH_ERR_BUSY;
    PathPlayer *player = nullptr;
    const PathPart *part = FirstPart(handle, &player);
    return part == nullptr ? PATH_STATE_NONE : PathPartState(*player, *part);
}

int32_t PATH_volumescale(uint32_t handle)
{
    const PathPart *part = FirstPart(handle);
    return part == nullptr ? (int32_t)PATH_ERR_NO_PART : (int32_t)part->Scale;
}

int32_t PATH_partvolume(uint32_t handle)
{
    const PathPart *part = FirstPart(handle);
    return part == nullptr ? (int32_t)PATH_ERR_NO_PART : part->Volume;
}

int32_t PATH_getrate(uint32_t handle, int32_t scale)
{
    if (!Usable()) return PATH_ERR_BUSY;
    PathPlayer *player = nullptr;
    const PathPart *part = FirstPart(handle, &player);
    if (part == nullptr || part->Number >= player->PartCount) return PATH_ERR_NO_PART;
    // Tempo entries {time, beats}: the rate of the last step between two.
    const uint32_t from = player->PartWord(part->Number), to = player->PartWord(part->Number + 1);
    if (to < from + 4) return 0;
    // An entry takes two words, so four words back is the last but one, and fewer than two entries
    // give 0. Times 1000 and 3000 with 256 beats give 2000 * 128 / 256 = 1000 before scaling.
    const uint8_t *last = player->Data + 4 * (size_t)(to - 4);
    const int32_t beats = (int32_t)PathU32(last + 4);
    if (beats == 0) return 0;
    const double rate = (double)((int32_t)PathU32(last + 8) - (int32_t)PathU32(last)) * 128.0 / beats * scale;
    return (int32_t)(rate + (rate < 0 ? -0.5 : 0.5));
}

int32_t PATH_setstartoffset(uint32_t handle, int32_t ms)
{
    if (!Usable()) return PATH_ERR_BUSY;
    PathPart *part = FirstPart(handle);
    if (part == nullptr) return PATH_ERR_NO_PART;
    // Fast is not recomputed, so the part stays with the service chosen when it was opened.
    part->StartOffset = (uint16_t)ms;
    return 0;
}

int32_t PATH_finishfades(uint32_t handle)
{
    if (!Usable()) return PATH_ERR_BUSY;
    EachPart(handle, [](PathPlayer &, PathPart &part) {
        if (part.Volume < 0) return;
        PathFade &fade = part.Fades[0];
        const int target = fade.Curve == 0xFF ? -1 : fade.Target;
        // A fade still moving is left alone: target 80 at scale 50 is reached at 40. A finished
        // fade to 0 stops the slot; one to a higher target settles on the part's scaled Volume.
        if (target < 0 || gMpxLinks.GetVolume(part.Slot) == target * part.Scale / 100)
        {
            if (target > 0)
                gMpxLinks.SetVolume(part.Slot, part.Volume * part.Scale / 100);
            else if (target == 0)
                gMpxLinks.Stop(part.Slot);
            fade.Curve = 0xFF;
        }
    });
    return 0;
}

uint32_t PATH_findhandle(int32_t dataId, int32_t part)
{
    if (part < 0 || part >= PATH_PARTS) return 0;
    // Instance bit 29 is tried before 28, so the later instance wins when both play the part.
    // Parts without a node don't count, and the handle returned selects that one part.
    for (int bit = 29; bit >= 28; bit--)
        for (const PathPlayer &player : gPath.Players)
            if (player.Loaded() && player.Data[PATH_DATA_ID] == dataId && (player.Handle >> bit & 1) &&
                player.Parts[part] != nullptr && player.Parts[part]->Node >= 0)
                return (player.Handle & 0xFF000000u) | 1u << part;
    return 0;
}

int32_t PATH_segmentposition(int32_t node)
{
    for (const PathPlayer &player : gPath.Players)
    {
        if (!player.Loaded()) continue;
        // The first loaded player decides the answer. Node kinds from 1 up are segment numbers, so
        // segment 3 reads the table at byte 16.
        if (node < 0 || node >= player.NodeCount) return 0;
        const int segment = PathNodeKind(player.Node(node));
        if (segment < 1 || segment > player.SegmentCount) return 0;
        return (int32_t)PathU32(player.Data + player.SegmentTable + 8 * (size_t)(segment - 1));
    }
    return 0;
}

void PATH_service(int32_t kind)
{
    if (gPath.Paused || !Usable()) return;
    gPath.Busy = true;
    gPath.ServiceKind = kind;
    gPath.Now = (int32_t)gMpxLinks.TimeMs();
    gMpxLinks.PollAll(0);
    for (PathPlayer &player : gPath.Players)
    {
        if (!player.Loaded()) continue;
        // Comes before the update because branch and variable actions read LeadBeat.
        FindLead(player);
        UpdatePlayer(player, kind);
    }
    gMpxLinks.PollAll(1);
    gPath.Busy = false;
}
