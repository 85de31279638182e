// The music event queue and its action interpreter: waits for musical
// moments, conditions, branches, fades, pan, pitch, pause, variables and
// events that queue or enable other events.
#include "medialib/music/MusicInternal.h"

#include "base/core/PrintChannels.h"

#include <cstring>

namespace
{

// Events wait in the player's Area as private copies: a 16-byte header line, then up to 63 action
// lines of the same size. PATHI_copyevent appends a copy and PathQueueEvent must then stamp and
// register it. PathRunEvents gives the next action of each queued event to RunAction, which picks
// the parts and calls Run; true moves the event on, false leaves the action to be tried again in a
// later pass. Actions may rewrite their own copy as they run, and PathRemoveEvent closes the gap
// when an event ends.
enum
{
    LINE_QUEUE_TIME = 0,
    LINE_TIME_OUT = 4,
    LINE_ACTION_TIME = 8,
    LINE_FLAGS = 12,
    // Offsets within an action line. Byte 1 of the control word is the action code; its higher
    // bits hold the condition kind, block kind, negation, comparison and done flag.
    ACTION_MASK = 0,
    ACTION_LIMIT = 4,
    ACTION_CONTROL = 8,
    ACTION_PARAMETER = 12,
    ACTION_DONE = 1 << 26,
    EVENT_DISABLED = 1 << 29,
    WAIT_NOTED = 1 << 8,
};

uint32_t Get(const uint8_t *at) { return PathU32(at); }
void Put(uint8_t *at, uint32_t value) { std::memcpy(at, &value, 4); }

size_t EventSize(const uint8_t *event) { return PATH_EVENT_LINE * (size_t)((event[14] & 63) + 1); }
int ActionCount(const uint8_t *event) { return event[14] & 63; }
int NextAction(const uint8_t *event) { return (int)(Get(event + LINE_FLAGS) >> 22 & 63); }
void SetNextAction(uint8_t *event, int next)
{
    Put(event + LINE_FLAGS, (Get(event + LINE_FLAGS) & ~(63u << 22)) | (uint32_t)next << 22);
}

bool Compare(int comparison, int32_t figure, int32_t parameter)
{
    switch (comparison)
    {
    case 1: return figure == parameter;
    case 2: return figure != parameter;
    case 3: return figure > parameter;
    case 4: return figure < parameter;
    case 5: return figure >= parameter;
    case 6: return figure <= parameter;
    default: return true;
    }
}

// Picks a figure by control bits 16 to 19 and compares it using bits 23 to 25; bit 22 negates the
// result. The early returns of false are not negated, so a missing part or unusable node fails the
// condition either way.
bool Condition(PathPlayer &player, PathPart *part, uint32_t control, uint32_t parameter)
{
    const int kind = (int)(control >> 16 & 15);
    int32_t figure = 0, against = (int32_t)parameter;
    if (kind != 0 && part == nullptr) return false;
    switch (kind)
    {
    case 0: return !(control & 1u << 22);
    case 1: figure = PathPartState(player, *part); break;
    case 2:
    {
        // The upper half selects what is compared: 0 the part's node number, 1 the segment of the
        // last passage with that of the given passage node, other values the beat of the last
        // passage with the lower half.
        const int which = (int)(parameter >> 16);
        const int node = (int)(parameter & 0xFFFF);
        against = node;
        if (which == 0)
            figure = part->Node;
        else
        {
            if (part->SegmentNode < 0 || node >= player.NodeCount) return false;
            const uint8_t *current = player.Node(part->SegmentNode);
            if (which == 1)
            {
                if (PathNodeKind(player.Node(node)) != PATH_NODE_PASSAGE) return false;
                figure = PathNodeSegment(current);
                against = PathNodeSegment(player.Node(node));
            }
            else
                figure = PathNodeBeat(current);
        }
        break;
    }
    case 3: figure = part->Volume < 0 ? gMpxLinks.GetVolume(part->Slot) : part->Volume; break;
    case 4: figure = gMpxLinks.GetPan(part->Slot); break;
    case 5: figure = gMpxLinks.GetPitch(part->Slot); break;
    default: return false;
    }
    const bool holds = Compare((int)(control >> 23 & 7), figure, against);
    return (control & 1u << 22) ? !holds : holds;
}

// Marks the actions after a failed block condition done up to the end of
// its block (an action of block kind 3 at the same depth).
void SkipBlock(uint8_t *event, int from)
{
    // Counts blocks opened inside the failed one. With block kinds 1, 3, 3 after the condition,
    // the first 3 takes depth from 1 to 0 and the second returns. Without a matching end, the rest
    // of the event is marked done.
    int depth = 0;
    for (int a = from + 1; a < ActionCount(event); a++)
    {
        uint8_t *line = event + PATH_EVENT_LINE * (a + 1);
        const uint32_t control = Get(line + ACTION_CONTROL);
        const int block = (int)(control >> 20 & 3);
        Put(line + ACTION_CONTROL, control | ACTION_DONE);
        if (block == 3 && depth-- == 0) return;
        if (block == 1 || block == 2) depth++;
    }
}

int Target(PathPlayer &player, PathPart &part, int target)
{
    // Values -16 to -31 stand for variables 0 to 15, for example -18 for Variables[2], and -33 for
    // the part's current node.
    if (target <= -16 && target >= -31) return player.Variables[-16 - target];
    if (target == -33) return part.Node;
    return target;
}

// One run of an action on a part (null for actions without parts); true
// when the action completed.
bool Run(PathPlayer &player, uint8_t *event, int index, PathPart *part)
{
    uint8_t *line = event + PATH_EVENT_LINE * (index + 1);
    const uint32_t control = Get(line + ACTION_CONTROL);
    const uint32_t parameter = Get(line + ACTION_PARAMETER);
    const int code = line[ACTION_CONTROL + 1];
    switch (code)
    {
    case 1:
        // A failed condition that opens a block completes with the block skipped; one without a
        // block returns false and holds the event until it becomes true or a time limit passes.
        if (Condition(player, part, control, parameter)) return true;
        if ((control >> 20 & 3) == 1 || (control >> 20 & 3) == 2)
        {
            SkipBlock(event, index);
            return true;
        }
        return false;
    case 2: return gPath.Now - (int32_t)Get(event + LINE_ACTION_TIME) >= (int32_t)parameter;
    case 3:
    {
        const int mode = (int)(parameter >> 4 & 15);
        gMpxLinks.MarkDirty(part->Slot);
        PathTiming timing;
        if (!PathPartTiming(player, *part, &timing)) return false;
        if (mode == 3)
        {
            // Mode 3 waits for a segment change: the first run stores the low 16 bits of
            // LastSegmentId, and later runs return false until they differ.
            if (!(parameter & WAIT_NOTED))
            {
                Put(line + ACTION_PARAMETER, (parameter & 0xFFu) | WAIT_NOTED | (uint32_t)(part->LastSegmentId & 0xFFFF) << 16);
                return false;
            }
            if ((int32_t)(parameter >> 16) == (part->LastSegmentId & 0xFFFF)) return false;
        }
        const int32_t wait = mode == 0 ? timing.ToBeat : mode == 1 ? timing.ToBar : timing.Left;
        // Turns the action into a timed wait in its copy. The parameter must count from the action
        // time: with that at 1000, the clock at 1200 and 300 ms to the beat, it is 500, so the
        // action ends at 1500.
        line[ACTION_CONTROL + 1] = 2;
        Put(line + ACTION_PARAMETER, (uint32_t)(gPath.Now - (int32_t)Get(event + LINE_ACTION_TIME) + wait));
        return false;
    }
    case 4:
    {
        int node = Target(player, *part, (int16_t)(parameter & 0xFFFF));
        const int beat = (int8_t)(parameter >> 16 & 0xFF);
        // Beats -16 to -31 read a variable and -32 the lead part's beat; other negative values,
        // such as the -1 that PATH_branchto passes, mean that the node number is used directly.
        int beatId = beat <= -16 && beat >= -31 ? player.Variables[-16 - beat] : beat == -32 ? player.LeadBeat : beat;
        if (beat < 0 && beat != -32 && !(beat <= -16 && beat >= -31)) beatId = -1;
        if (parameter & 1u << 24) gMpxLinks.Stop(part->Slot);
        const int state = PathPartState(player, *part);
        if (!(parameter & 1u << 24) && state != PATH_STATE_IDLE && state != PATH_STATE_ENDING) return false;
        if (beatId >= 0)
        {
            // With a beat given, node counts from 1 among the passage nodes of that beat: 2 picks
            // the second in node order. If there are too few, found stays -1 and PathMoveTo stops
            // the part.
            int n = node, found = -1;
            for (int i = 0; i < player.NodeCount && n > 0; i++)
                if (PathNodeKind(player.Node(i)) == PATH_NODE_PASSAGE && PathNodeBeat(player.Node(i)) == beatId && --n == 0)
                    found = i;
            node = found;
        }
        if (node >= player.NodeCount)
        {
            if (gPath.DebugFlags & 0x20)
                SysPrint(PRINT_CH_ALERT, "PATHACTION_BRANCHTO got a bad node ID. A part was probably removed from an event... ID = %d, \n", node);
            return true;
        }
        if (parameter & 1u << 24) part->Node = -1, part->PendingStart = -1, part->NextStart = -1;
        return PathMoveTo(player, *part, node) != PATH_WAITING;
    }
    case 5:
        part->Paused = parameter & 1;
        gMpxLinks.Pause(part->Slot, (int32_t)(parameter & 1));
        return true;
    case 6:
    case 11:
    case 16:
    {
        const int which = code == 6 ? 0 : code == 11 ? 1 : 2;
        // Curve and time are stored for the whole player, so a volume fade also replaces what
        // PATH_setfadetime and PATH_setfadecurve set. Parameter 0x03E80140 means 1000 ms, curve 1
        // and target 64.
        player.FadeCurve[which] = (int32_t)(parameter >> 8 & 0x7F);
        player.FadeTime[which] = (int32_t)(parameter >> 16);
        const int from = which == 0 ? gMpxLinks.GetVolume(part->Slot) : which == 1 ? gMpxLinks.GetPan(part->Slot) : gMpxLinks.GetPitch(part->Slot);
        PathStartFade(player, *part, which, from, (int)(parameter & 0xFF));
        return true;
    }
    case 7:
        part->Fades[1].Speaker = (uint8_t)parameter;
        gMpxLinks.SetPan(part->Slot, (int32_t)(parameter & 0xFF), (int32_t)(parameter >> 8 & 0xFF));
        return true;
    case 8: gMpxLinks.SetPitch(part->Slot, (int32_t)(parameter & 0xFF)); return true;
    case 9:
        part->Volume = (int32_t)(parameter & 0xFF);
        PathApplyVolume(*part);
        return true;
    case 10:
    {
        const uint32_t variable = parameter >> 16 & 0xFF;
        if (variable > 15 || (parameter & 1u << 23)) return true;
        const uint32_t value = parameter & 0xFFFF;
        // As signed 16-bit numbers 0xFFDF is -33, the part's node, and 0xFFE0 is -32, the lead
        // beat. Other values are stored unchanged.
        player.Variables[variable] = value == 0xFFDF ? (int16_t)(part != nullptr ? part->Node : -1)
                                     : value == 0xFFE0 ? (int16_t)player.LeadBeat : (int16_t)value;
        return true;
    }
    case 12: PathQueueDataEvent(player, (int)(parameter & 0xFF)); return true;
    default:
        // Codes 13 to 15 arrive here. 0xFF clears every disable bit; otherwise bit 8 disables and
        // its absence enables. Event 10 is bit 2 of byte 1. Events already queued keep running, as
        // the bits are checked on queueing.
        if ((parameter & 0xFF) == 0xFF)
            std::memset(player.Disabled, 0, sizeof(player.Disabled));
        else if (parameter & 0x100)
            player.Disabled[(parameter & 0xFF) / 8] |= (uint8_t)(1 << (parameter & 7));
        else
            player.Disabled[(parameter & 0xFF) / 8] &= (uint8_t)~(1 << (parameter & 7));
        return true;
    }
}

bool NeedsPart(int code) { return code == 1 || code == 3 || code == 4 || (code >= 5 && code <= 9) || code == 11 || code == 16; }

// Runs one action; true when it is done.
bool RunAction(PathPlayer &player, uint8_t *event, int index)
{
    uint8_t *line = event + PATH_EVENT_LINE * (index + 1);
    if (Get(line + ACTION_CONTROL) & ACTION_DONE) return true;
    uint32_t limit = Get(line + ACTION_LIMIT);
    if (limit != 0)
    {
        // A limit below the queue time is a duration, made a clock time on the first try: 2000 in
        // an event queued at 60000 and first tried at 61000 becomes 63000, which is not converted
        // again.
        if (limit < Get(event + LINE_QUEUE_TIME))
        {
            limit = (uint32_t)gPath.Now + limit;
            Put(line + ACTION_LIMIT, limit);
        }
        if ((int32_t)((uint32_t)gPath.Now - limit) >= 0) return true;
    }
    const int code = line[ACTION_CONTROL + 1];
    if (code == 0 || code > 16) return true;
    const uint32_t mask = Get(line + ACTION_MASK);
    if (!NeedsPart(code) && !(code == 10 && (Get(line + ACTION_PARAMETER) & 0xFFFF) == 0xFFDF))
        return Run(player, event, index, nullptr);
    bool done = false;
    // Parts are tried from the lowest number until one completes the action; later parts are not
    // run. If the mask selects no open part, the action stays unfinished.
    for (int p = 0; p < PATH_PARTS && !done; p++)
        if ((mask >> p & 1) && player.Parts[p] != nullptr) done = Run(player, event, index, player.Parts[p]);
    return done;
}

} // namespace

uint8_t *PATHI_copyevent(PathPlayer &player, const uint8_t *event)
{
    size_t end = 0;
    // Free space starts behind the highest registered copy. A copy not yet registered is not seen
    // here, and the next call would overwrite it.
    for (int i = 0; i < player.EventCountQueued; i++)
    {
        const size_t at = player.Events[i] + EventSize(player.Event(i));
        if (at > end) end = at;
    }
    const size_t size = EventSize(event);
    if (end + size > PATH_EVENT_AREA)
    {
        if (gPath.DebugFlags & (0x20 | 0x100))
            SysPrint(PRINT_CH_ALERT, "PATHI_copyevent : can't add new event, size %d bytes (%d bytes free).\n", (int)size,
                     (int)(PATH_EVENT_AREA - end));
        return nullptr;
    }
    std::memcpy(player.Area + end, event, size);
    return player.Area + end;
}

int32_t PathQueueEvent(PathPlayer &player, uint8_t *copy)
{
    if (player.EventCountQueued >= PATH_QUEUED_EVENTS) return PATH_ERR_FULL;
    const uint32_t now = gMpxLinks.TimeMs();
    Put(copy + LINE_QUEUE_TIME, now);
    Put(copy + LINE_ACTION_TIME, now);
    SetNextAction(copy, 0);
    player.Events[player.EventCountQueued++] = (uint16_t)(copy - player.Area);
    return 0;
}

int32_t PathQueueDataEvent(PathPlayer &player, int number)
{
    if (number < 0 || number >= player.EventCount) return PATH_ERR_FULL;
    // A disabled event returns success, so the caller can't tell it from a queued one.
    if (player.Disabled[number / 8] >> (number % 8) & 1) return 0;
    if (player.EventCountQueued >= PATH_QUEUED_EVENTS) return PATH_ERR_FULL;
    const uint8_t *event = player.Data + 4 * (size_t)(int16_t)PathU16(player.Data + player.EventTable + 2 * (size_t)number);
    uint8_t *copy = PATHI_copyevent(player, event);
    if (copy == nullptr) return PATH_ERR_FULL;
    return PathQueueEvent(player, copy);
}

void PathRemoveEvent(PathPlayer &player, int index, int reason)
{
    uint8_t *event = player.Event(index);
    const int number = event[LINE_FLAGS];
    const size_t at = player.Events[index], size = EventSize(event);
    // Cut the copy out; the later copies move down.
    size_t end = 0;
    for (int i = 0; i < player.EventCountQueued; i++)
        if (player.Events[i] + EventSize(player.Event(i)) > end) end = player.Events[i] + EventSize(player.Event(i));
    std::memmove(player.Area + at, player.Area + at + size, end - at - size);
    for (int i = index; i + 1 < player.EventCountQueued; i++) player.Events[i] = player.Events[i + 1];
    player.EventCountQueued--;
    // Places behind the gap drop by its size: with copies at 0, 32 and 80, removing the first, 32
    // bytes long, leaves them at 0 and 48.
    for (int i = 0; i < player.EventCountQueued; i++)
        if (player.Events[i] > at) player.Events[i] = (uint16_t)(player.Events[i] - size);
    // Called last, once the queue is consistent again. Reason 1 is a time-out, 2 PATH_clearevents,
    // 3 an event that ran to its end.
    if (gPath.EventCallback != nullptr) gPath.EventCallback(number, reason);
}

bool PathRunEvents(PathPlayer &player)
{
    bool ran = false;
    // Events queued by this pass's actions wait for the next pass.
    int queued = player.EventCountQueued;
    for (int i = 0; i < queued;)
    {
        uint8_t *event = player.Event(i);
        const uint32_t timeOut = Get(event + LINE_TIME_OUT);
        if (timeOut != 0 && (uint32_t)gPath.Now - Get(event + LINE_QUEUE_TIME) >= timeOut)
        {
            PathRemoveEvent(player, i, 1);
            queued--;
            continue;
        }
        int next = NextAction(event);
        // Several actions may complete in one pass. Events appended by an action leave earlier
        // copies in place, so the event pointer stays valid.
        while (next < ActionCount(event) && RunAction(player, event, next))
        {
            uint8_t *line = event + PATH_EVENT_LINE * (next + 1);
            Put(line + ACTION_CONTROL, Get(line + ACTION_CONTROL) | ACTION_DONE);
            SetNextAction(event, ++next);
            Put(event + LINE_ACTION_TIME, (uint32_t)gPath.Now);
            ran = true;
        }
        if (next >= ActionCount(event))
        {
            PathRemoveEvent(player, i, 3);
            queued--;
            continue;
        }
        i++;
    }
    return ran;
}

// Reports the first action with this code in a queued event of this number. A finished event has
// left the queue and gives 0, like an action still to come, and a musical wait that became a timed
// one is found under code 2.
int32_t PATH_isactiondone(int32_t event, int32_t actionCode)
{
    for (PathPlayer &player : gPath.Players)
        for (int i = 0; i < player.EventCountQueued; i++)
        {
            const uint8_t *copy = player.Event(i);
            if (copy[LINE_FLAGS] != (uint8_t)event) continue;
            for (int a = 0; a < ActionCount(copy); a++)
            {
                const uint8_t *line = copy + PATH_EVENT_LINE * (a + 1);
                if (line[ACTION_CONTROL + 1] == actionCode) return (Get(line + ACTION_CONTROL) & ACTION_DONE) ? 1 : 0;
            }
        }
    return 0;
}
