// Music data blocks, part timing and state, and how a part moves from node to
// node and queues its segments.
#include "medialib/music/MusicInternal.h"

#include "base/core/PrintChannels.h"

#include <cstring>

// Rounds up to a multiple of four: 13 becomes 16, and 16 stays 16.
static size_t Align4(size_t at) { return (at + 3) & ~(size_t)3; }

// Checks the block and finds its tables in one pass, each table's place following from the end of
// the one before. The player keeps a pointer into data, so the block must outlive it. Fields are
// written as they are found; after a false return the player is only partly filled and must not be
// used.
bool PathReadData(const uint8_t *data, size_t size, PathPlayer *player)
{
    // The size test comes before the header reads so that those stay inside the block.
    if (data == nullptr || size < PATH_DATA_NODES || PathU32(data) != PATH_DATA_MAGIC || PathU32(data + 4) != PATH_DATA_VERSION ||
        data[PATH_DATA_ID] > 3 || data[PATH_DATA_PART_COUNT] > PATH_PARTS)
        return false;
    PathPlayer &p = *player;
    p.Data = data;
    p.Size = size;
    p.PartCount = data[PATH_DATA_PART_COUNT];
    p.EventCount = data[PATH_DATA_EVENT_COUNT];
    p.NodeCount = PathU16(data + PATH_DATA_NODE_COUNT);
    size_t end = PATH_DATA_NODES + 2 * (size_t)p.NodeCount;
    if (end > size) return false;
    // The node records; the event offsets follow the last of them.
    size_t last = 0, lastEnd = end;
    for (int n = 0; n < p.NodeCount; n++)
    {
        const int16_t offset = (int16_t)PathU16(data + PATH_DATA_NODES + 2 * (size_t)n);
        // Offsets count four-byte units, so a stored 10 means byte 40. They are signed, and a
        // negative one is rejected.
        const size_t at = 4 * (size_t)offset;
        if (offset < 0 || at + PATH_NODE_HEADER > size) return false;
        const size_t nodeEnd = at + PATH_NODE_HEADER + 4 * (size_t)PathNodeBranches(data + at);
        if (nodeEnd > size) return false;
        // Records need not lie in table order, so the end is taken from the one that starts
        // furthest into the block. With no nodes, the event table follows the node offsets
        // directly.
        if (at >= last)
        {
            last = at;
            lastEnd = nodeEnd > lastEnd ? nodeEnd : lastEnd;
        }
    }
    p.EventTable = Align4(lastEnd);
    end = p.EventTable + 2 * (size_t)p.EventCount;
    if (end > size) return false;
    last = 0;
    lastEnd = end;
    for (int e = 0; e < p.EventCount; e++)
    {
        const int16_t offset = (int16_t)PathU16(data + p.EventTable + 2 * (size_t)e);
        const size_t at = 4 * (size_t)offset;
        if (offset < 0 || at + PATH_EVENT_LINE > size) return false;
        // The low six bits of byte 14 count the lines after the first: a value of 2 means three
        // lines in all.
        const size_t eventEnd = at + PATH_EVENT_LINE * (size_t)((data[at + 14] & 63) + 1);
        if (eventEnd > size) return false;
        if (at >= last)
        {
            last = at;
            lastEnd = eventEnd > lastEnd ? eventEnd : lastEnd;
        }
    }
    p.OffsetTable = Align4(lastEnd);
    if (p.OffsetTable > size) return false;
    // This table has no stored length; it is taken to run to the end of the block in whole
    // four-byte words.
    p.OffsetCount = (size - p.OffsetTable) / 4;
    const int k = data[PATH_DATA_PART_TABLE_INDEX];
    if ((size_t)k >= p.OffsetCount) return false;
    p.PartTable = 4 * (size_t)p.Offset(k);
    // PartTable is compared with size first, because the unsigned subtraction would wrap
    // otherwise. The table holds one word more than there are parts.
    if (p.PartTable > size || (size - p.PartTable) / 4 < (size_t)p.PartCount + 1) return false;
    p.SegmentTable = p.PartTable + 4 * ((size_t)p.PartCount + 1);
    // The words must not decrease. The last one is checked against size below, and that then
    // bounds all the others too.
    for (int i = 0; i < p.PartCount; i++)
        if (p.PartWord(i) > p.PartWord(i + 1)) return false;
    p.FadeTable = 4 * (size_t)p.PartWord(p.PartCount);
    if (p.FadeTable > size) return false;
    const size_t tempo = 4 * (size_t)p.PartWord(0);
    // Segment records of eight bytes fill the gap between the part table and the place the first
    // part word names: a gap of 80 bytes holds 10 segments. If that place lies before the table,
    // there are none.
    p.SegmentCount = tempo >= p.SegmentTable ? (int)((tempo - p.SegmentTable) / 8) : 0;
    // Every playable node's segment and every remap list lie in the block.
    for (int n = 0; n < p.NodeCount; n++)
    {
        const uint8_t *node = p.Node(n);
        // A kind of 1 or more is also the number of the segment the node plays, which SegmentOf
        // uses as an index.
        if (PathNodeKind(node) > p.SegmentCount) return false;
        // A remap number b selects the words from Offset(b - 1) up to, but not including,
        // Offset(b); 0 means no list. ChooseBranch walks this range without further checks.
        const int b = PathNodeRemap(node);
        if (b == 0) continue;
        if ((size_t)b >= p.OffsetCount || p.Offset(b - 1) > p.Offset(b) || 4 * (size_t)p.Offset(b) > size) return false;
    }
    return true;
}

int32_t PathPartState(const PathPlayer &player, const PathPart &part)
{
    // A pending start outranks the node: the part is starting until that time comes and overdue
    // from then on, until the pending start is cleared.
    if (part.PendingStart >= 0) return gPath.Now < part.PendingStart ? PATH_STATE_STARTING : PATH_STATE_OVERDUE;
    if (part.Node < 0) return PATH_STATE_IDLE;
    PathTiming timing;
    // With a look-ahead of 200 and a start offset of 50, a part counts as ending once 250 ms or
    // less are left.
    if (PathPartTiming(player, part, &timing) && timing.Left <= player.LookAhead + part.StartOffset) return PATH_STATE_ENDING;
    return PATH_STATE_PLAYING;
}

static void SegmentOf(const PathPlayer &player, int segment, uint32_t *position, int32_t *length)
{
    *position = 0;
    *length = 0;
    // Segment numbers start at 1. Control nodes have kinds below 1 and so get position 0 and
    // length 0.
    if (segment < 1 || segment > player.SegmentCount) return;
    const uint8_t *at = player.Data + player.SegmentTable + 8 * (size_t)(segment - 1);
    *position = PathU32(at);
    *length = (int32_t)PathU32(at + 4);
}

// Combines the node's musical layout with the slot's polled position. On false, out is left
// untouched.
bool PathPartTiming(const PathPlayer &player, const PathPart &part, PathTiming *out)
{
    if (part.Node < 0 || part.Node >= player.NodeCount) return false;
    const uint8_t *node = player.Node(part.Node);
    uint32_t position;
    int32_t length;
    SegmentOf(player, PathNodeKind(node), &position, &length);
    const int bars = PathNodeBars(node), beatsPerBar = PathNodeBeatsPerBar(node);
    PathTiming t{};
    t.Length = length;
    // Four bars of four beats in 8000 ms give a beat of 500 and a bar of 2000. Without bars, the
    // whole segment counts as one beat and one bar.
    t.Beat = bars > 0 && beatsPerBar > 0 ? length / (bars * beatsPerBar) : length;
    t.Bar = bars > 0 ? length / bars : length;
    int32_t elapsed = 0, remaining = 0;
    gMpxLinks.Poll(part.Slot, &elapsed, &remaining);
    const int beats = bars * beatsPerBar;
    // A repeat counter of 31 marks a part that does not count beats; PathMoveTo starts counting
    // parts at 1.
    if (PathNodeLoops(node) && part.RepeatCounter > 0 && part.RepeatCounter != 31 && beats > 0)
    {
        const int32_t unit = part.Fast ? length / beats : length;
        // The slot knows only its short segment, so the rest of the node is added. With 16 beats
        // of 500 ms, counter 5 and 200 remaining, Left is 12 * 500 + 200 = 6200 and Elapsed is
        // 8000 - 6200 = 1800.
        t.Left = (beats - part.RepeatCounter + 1) * unit + remaining;
        t.Elapsed = length - t.Left;
    }
    else
    {
        t.Elapsed = elapsed;
        t.Left = remaining;
    }
    // Elapsed can be negative above, as with counter 1 in that example: 8000 - 8200 = -200. The
    // remainders below need a value of 0 or more.
    const int32_t in = t.Elapsed > 0 ? t.Elapsed : 0;
    // Exactly on a beat the answer is a full beat, not 0: with beats of 500, 1000 gives 500 and
    // 1800 gives 200.
    t.ToBeat = t.Beat > 0 ? t.Beat - in % t.Beat : 0;
    t.ToBar = t.Bar > 0 ? t.Bar - in % t.Bar : 0;
    *out = t;
    return true;
}

void PathApplyVolume(PathPart &part)
{
    // A negative volume means the part has set none, so the slot keeps its own. A volume of 80 at
    // scale 50 is sent as 40.
    if (part.Volume >= 0) gMpxLinks.SetVolume(part.Slot, part.Volume * part.Scale / 100);
}

static void ApplyFade(PathPart &part, int which, int value)
{
    // Fade 0 is volume, 1 is pan and 2 is pitch. Only the volume is remembered in the part, so
    // that it can be sent again under another scale.
    if (which == 0)
    {
        part.Volume = value;
        PathApplyVolume(part);
    }
    else if (which == 1)
        gMpxLinks.SetPan(part.Slot, part.Fades[1].Speaker, value);
    else
        gMpxLinks.SetPitch(part.Slot, value);
}

static void RunFade(PathPlayer &player, PathPart &part, int which)
{
    PathFade &fade = part.Fades[which];
    if (fade.Curve == 0xFF) return;
    const int32_t time = player.FadeTime[which] & 0xFFFF;
    const float t = time == 0 ? 1.0f : (float)(gPath.Now - fade.Start) / (float)time;
    // The last step sets the exact target instead of a rounded value and marks the fade idle with
    // curve 0xFF.
    if (t >= 1.0f)
    {
        ApplyFade(part, which, fade.Target);
        fade.Curve = 0xFF;
        return;
    }
    const bool rising = fade.Target > fade.StartValue;
    // Turning the time round for rising fades makes one curve formula serve both directions.
    // Halfway from 20 to 100, curve 1 gives c = 0.5 and a value of 60; curve 2 gives c = 0.75 and
    // 80.
    const float u = rising ? 1.0f - t : t;
    float c;
    if (fade.Curve == 1)
        c = 1.0f - u;
    else if (fade.Curve == 2)
        c = 1.0f - u * u;
    else
        c = u > 0.0f ? 0.04f / u : 2.0f;
    // The third curve exceeds 1 while u is below 0.04, and the 2.0 stands in where dividing by u
    // is impossible. Such a step changes nothing: a falling fade holds its start value a moment, a
    // rising one waits for the final step.
    if (c < 0.0f || c > 1.0f) return;
    const int low = rising ? fade.StartValue : fade.Target;
    const int span = rising ? fade.Target - fade.StartValue : fade.StartValue - fade.Target;
    ApplyFade(part, which, low + (int)(c * (float)span + 0.5f));
}

void PathRunFades(PathPlayer &player, PathPart &part)
{
    for (int which = 0; which < 3; which++) RunFade(player, part, which);
}

void PathStartFade(PathPlayer &player, PathPart &part, int which, int from, int target)
{
    PathFade &fade = part.Fades[which];
    fade.Start = gPath.Now;
    // The start is clamped to a byte, so an unset volume of -1 fades from 0. The target is only
    // cast, so callers must pass 0..255.
    fade.StartValue = (uint8_t)(from < 0 ? 0 : from > 255 ? 255 : from);
    fade.Target = (uint8_t)target;
    fade.Curve = (uint8_t)(player.FadeCurve[which] & 0xFF);
    // 0xFF would mean that no fade is running, so it is replaced, as is 0, by the straight curve.
    if (fade.Curve == 0xFF || fade.Curve == 0) fade.Curve = 1;
    // A fade of no time lands at once.
    if ((player.FadeTime[which] & 0xFFFF) == 0) RunFade(player, part, which);
}

// The branch the value picks from a node, remapped through the node's list.
static int ChooseBranch(const PathPlayer &player, const uint8_t *node, int value)
{
    const int count = PathNodeBranches(node);
    // The first range holding the value wins. The nearest range end is tracked alongside for
    // values that fall in a gap: with ranges 0..10 and 40..60, the value 20 is 10 and 20 away, so
    // the first is taken. Ties keep the earlier entry, and a node without branches yields -1.
    int target = -1, nearest = -1, distance = 1 << 30;
    bool matched = false;
    for (int i = 0; i < count; i++)
    {
        const uint8_t *entry = node + PATH_NODE_HEADER + 4 * i;
        const int low = (int8_t)entry[0], high = (int8_t)entry[1];
        const int to = (int16_t)PathU16(entry + 2);
        if (!matched && low <= value && value <= high)
        {
            matched = true;
            target = to;
        }
        const int toLow = low > value ? low - value : value - low;
        const int toHigh = high > value ? high - value : value - high;
        const int d = toLow < toHigh ? toLow : toHigh;
        if (d < distance)
        {
            distance = d;
            nearest = to;
        }
    }
    if (target < 0) target = nearest;
    const int b = PathNodeRemap(node);
    if (b != 0 && target >= 0)
        for (uint32_t w = player.Offset(b - 1); w < player.Offset(b); w++)
        {
            // The high half is the node to replace and the low half its replacement: 0x00050009
            // turns 5 into 9. Only the first match applies, so replacements do not chain.
            const uint32_t entry = PathU32(player.Data + 4 * (size_t)w);
            if ((int)(entry >> 16) == target)
            {
                target = (int)(entry & 0xFFFF);
                break;
            }
        }
    return target;
}

// Returns 0 when a segment was queued or there is none to queue, PATH_WAITING when the caller
// should try again later, and the stream layer's negative answer when it refuses.
static int32_t QueueSegment(PathPlayer &player, PathPart &part)
{
    if (part.Node < 0)
    {
        part.Node = -1;
        part.CurrentRecord = -1;
        part.RepeatCounter = 31;
        return 0;
    }
    const uint8_t *node = player.Node(part.Node);
    uint32_t position;
    int32_t length;
    SegmentOf(player, PathNodeKind(node), &position, &length);
    const int bars = PathNodeBars(node), beatsPerBar = PathNodeBeatsPerBar(node);
    const int32_t volume = part.Volume < 0 ? gMpxLinks.GetVolume(part.Slot) : part.Volume * part.Scale / 100;
    // An empty slot needs a fresh start time; otherwise the new segment follows on from the one
    // already queued.
    const bool nothingQueued = gMpxLinks.GetCount(part.Slot) <= 0;
    // A synchronised part follows the lead part beat by beat: its segments
    // are one beat long, at most one a half beat, and its first one starts
    // on the lead's next beat or (modes 1 and 3) when the lead's segment ends.
    const PathPart *lead = player.LeadPart >= 0 ? player.Parts[player.LeadPart] : nullptr;
    const bool synced = part.Fast && lead != nullptr && lead != &part && lead->Node >= 0;
    int32_t start = gPath.Now;
    if (synced)
    {
        if (bars > 0 && beatsPerBar > 0) length /= bars * beatsPerBar;
        // The last queue time lives in gPath, so all synchronised parts share this limit. With a
        // beat of 500 ms, nothing is queued until 250 ms have passed.
        if (gPath.Now - gPath.LastSyncQueue < length / 2) return PATH_WAITING;
        PathTiming leading;
        if (nothingQueued && PathPartTiming(player, *lead, &leading))
        {
            if (PathNodeSync(node) == 2)
                start = gPath.Now + leading.ToBeat;
            else if (PathNodeSync(node) != 0)
            {
                if (part.SyncTime < 0)
                {
                    // The lead's remaining time is rounded up to 10 ms, so 123 becomes 130. The
                    // time is noted once and kept over later calls, so waiting does not move it.
                    part.SyncTime = gPath.Now + (leading.Left + 9) / 10 * 10;
                    part.SyncNoted = gPath.Now;
                    return PATH_WAITING;
                }
                if (part.SyncNoted == gPath.Now) return PATH_WAITING;  // until the next service
                start = part.SyncTime;
            }
        }
    }
    const int32_t id = gMpxLinks.QueueSegment(part.Slot, nothingQueued ? -1 : 0, part.FileName, position, length, volume,
                                              part.RepeatCounter, 0);
    if (id < 0) return id;
    // Clears the noted time so that the next synchronised start measures the lead afresh.
    part.SyncTime = -1;
    if (synced) gPath.LastSyncQueue = gPath.Now;
    if (nothingQueued || part.NextStart < 0)
    {
        part.PendingStart = start;
        part.SegmentStart = start;
        part.NextStart = start + length;
    }
    else
    {
        // Follow-on times are chained from the previous end, not from Now, so late service calls
        // add no drift: with NextStart 8000 and a length of 500, the next end is 8500.
        part.SegmentStart = part.NextStart;
        part.NextStart += length;
    }
    part.SegmentLength = length;
    part.BeatLength = bars > 0 && beatsPerBar > 0 ? length / (bars * beatsPerBar) : length;
    if (part.RecordCount > 0)
    {
        // The records form a ring: with four of them, index 3 is followed by 0 and the oldest
        // entry is overwritten.
        PathSegmentRecord &record = part.Records[part.NextRecord];
        record = PathSegmentRecord{part.Node, length, part.RepeatCounter, id};
        part.CurrentRecord = part.NextRecord;
        part.NextRecord = (uint8_t)((part.NextRecord + 1) % part.RecordCount);
    }
    part.LastSegmentId = id;
    return 0;
}

// A transition for another part: wait out the lead segment, then branch.
static void QueueTransition(PathPlayer &player, int partNumber, int node)
{
    uint8_t event[3 * PATH_EVENT_LINE] = {};
    // Keeps the data and instance bits of the player's handle and selects just the one target
    // part.
    const uint32_t handle = (player.Handle & 0xFF000000u) | 1u << partNumber;
    int lines = 1;
    auto action = [&](uint8_t code, uint32_t parameter) {
        uint8_t *line = event + PATH_EVENT_LINE * lines++;
        std::memcpy(line, &handle, 4);
        line[9] = code;
        std::memcpy(line + 12, &parameter, 4);
    };
    if (player.LeadPart >= 0 && player.Parts[player.LeadPart] != nullptr)
    {
        PathTiming timing;
        // The wait ends 10 ms before the lead does: 1010 left gives a wait of 1000. With 10 or
        // less left, the branch goes in without a wait.
        if (PathPartTiming(player, *player.Parts[player.LeadPart], &timing) && timing.Left > 10)
            action(2, (uint32_t)(timing.Left - 10));
    }
    action(4, (uint32_t)(uint16_t)node | 0xFF0000u);
    // Stores the lines after the header, the same count PathReadData reads from byte 14.
    event[14] = (uint8_t)(lines - 1);
    event[12] = 0xFF;
    // The event array ends with this function, so the queue is given the copy. Without a copy, no
    // transition is queued.
    uint8_t *copy = PATHI_copyevent(player, event);
    if (copy != nullptr) PathQueueEvent(player, copy);
}

int32_t PathMoveTo(PathPlayer &player, PathPart &part, int node)
{
    // Resolving nodes changes loop counters and the branch value before it is known whether a
    // segment can be queued, so the whole part is saved for undoing.
    const PathPart saved = part;
    const int32_t savedEvents = player.EventCountQueued;
    for (int guard = 0; node >= 0 && node < player.NodeCount; guard++)
    {
        const uint8_t *record = player.Node(node);
        const int kind = PathNodeKind(record);
        // Kinds of 1 or more play a segment and end the walk; the others act at once and lead on
        // to another node.
        if (kind >= 1) break;
        // Control nodes can branch in a circle without reaching a playable node, so the walk gives
        // up here and the part falls idle.
        if (guard == PATH_MAX_RESOLVE)
        {
            node = -1;
            break;
        }
        // The counter is loaded only on first arrival. A count of 2 makes successive visits branch
        // on 2, 1 and 0, after which the loop node is cleared and the next visit loads it again.
        if (kind == PATH_NODE_CONTROL && PathNodeCount(record) != 0 && part.LoopNode != node)
        {
            part.LoopNode = (int16_t)node;
            part.LoopCounter = (uint8_t)PathNodeCount(record);
        }
        else if (kind == PATH_NODE_RANDOM)
            part.Value = (uint8_t)((gPath.Now / 23) & 0x7F);
        else if (kind == PATH_NODE_EVENT)
            PathQueueDataEvent(player, PathNodeEvent(record));
        else if (kind == PATH_NODE_PASSAGE)
        {
            part.SegmentNode = (int16_t)node;
            // The value is drawn from the clock and lies in 0..127, which fits the signed range
            // bytes of a branch: at Now 2300 it is 100.
            if (PathNodeRandom(record)) part.Value = (uint8_t)((gPath.Now / 23) & 0x7F);
            if (gPath.NodeCallback != nullptr) gPath.NodeCallback((player.Handle & 0xFF000000u) | 1u << part.Number, node);
        }
        int value = part.Value;
        if (part.LoopNode == node)
        {
            value = part.LoopCounter;
            if (part.LoopCounter == 0)
                part.LoopNode = -1;
            else
                part.LoopCounter--;
        }
        node = ChooseBranch(player, record, value);
    }
    if (node >= player.NodeCount)
    {
        if (gPath.DebugFlags & 0x20)
            SysPrint(PRINT_CH_ALERT, "PATHACTION_BRANCHTO got a bad node ID. A part was probably removed from an event... ID = %d, \n", node);
        node = -1;
    }
    // A part plays only its own nodes. When the target belongs to another part, this one falls
    // idle and the branch is queued as an event for the other.
    if (node >= 0 && PathNodePart(player.Node(node)) != part.Number)
    {
        part.Node = -1;
        QueueTransition(player, PathNodePart(player.Node(node)), node);
        return 0;
    }
    part.Node = (int16_t)node;
    part.RepeatCounter = part.Fast ? 1 : 31;
    const int32_t result = QueueSegment(player, part);
    if (result != 0)
    {
        // A refused segment leaves the part as it was; a waiting one keeps
        // only the start time it noted.
        const int32_t syncTime = part.SyncTime, syncNoted = part.SyncNoted;
        // Copying the whole part back also undoes the loop counter and value changes made while
        // resolving.
        part = saved;
        if (result == PATH_WAITING)
        {
            part.SyncTime = syncTime;
            part.SyncNoted = syncNoted;
        }
        else
            player.EventCountQueued = savedEvents;
    }
    return result;
}

void PathAdvance(PathPlayer &player, PathPart &part)
{
    if (part.Node < 0) return;
    const uint8_t *node = player.Node(part.Node);
    const int beats = PathNodeBars(node) * PathNodeBeatsPerBar(node);
    // Queues the next beat of the same node while one remains: with 16 beats, counter 15 moves to
    // 16, and at 16 the part goes on to a branch.
    if (part.RepeatCounter > 0 && part.RepeatCounter != 31 && PathNodeLoops(node) && beats >= part.RepeatCounter + 1)
    {
        const PathPart saved = part;
        part.RepeatCounter++;
        // If the beat is refused or must wait, the counter goes back too, so the next call tries
        // the same beat.
        if (QueueSegment(player, part) != 0) part = saved;
        return;
    }
    int value = part.Value;
    if (part.LoopNode == part.Node)
    {
        value = part.LoopCounter;
        if (part.LoopCounter == 0)
            part.LoopNode = -1;
        else
            part.LoopCounter--;
    }
    // When no branch is found the target is -1; PathMoveTo then skips its walk and QueueSegment
    // clears the part's node.
    PathMoveTo(player, part, ChooseBranch(player, node, value));
}
