// Music events and branching: the queue's limit, branch choice by value,
// conditions, musical waits, time limits, fades and transitions to other
// parts.
#include "medialib/music/tests/MusicFixture.h"

#include "medialib/music/MusicInternal.h"

namespace
{

// Builds one event action. The default mask 0x11000001 equals Handle(0), so an action made without
// a mask is aimed at part 0 of the first loaded player; an action for another part must pass its
// own mask.
MusicActionDesc Action(uint8_t code, uint32_t parameter, uint32_t mask = 0x11000001u)
{
    MusicActionDesc action;
    action.Code = code;
    action.Parameter = parameter;
    action.Mask = mask;
    return action;
}

// Sets the part's volume: the marker the tests look for.
MusicActionDesc Marker() { return Action(9, 33); }

} // namespace

// Fills the queue without running the service, so nothing can leave it between the calls. It then
// checks which requests are refused, and that clearing empties the queue again.
TEST_F(MusicTest, TheSeventeenthQueuedEventIsRefused)
{
    MusicDataDesc desc = Data();
    desc.Nodes = {Segment(1)};
    MusicEventDesc waits;
    waits.Actions = {Action(2, 1000000)};
    desc.Events = {waits};
    ASSERT_EQ(Load(desc), 0);
    Open(0);
    for (int i = 0; i < PATH_QUEUED_EVENTS; i++) ASSERT_EQ(PATH_playevent(Handle(0), 0), 0) << i;
    EXPECT_EQ(PATH_playevent(Handle(0), 0), PATH_ERR_FULL);
    // A branch request takes a place in the same queue as an event, so it is refused on a full
    // queue too.
    EXPECT_EQ(PATH_branchto(Handle(0), 0), PATH_ERR_FULL);
    // The data holds event 0 alone, yet the answer is still "full": the queue's limit is checked
    // before the event number.
    EXPECT_EQ(PATH_playevent(Handle(0), 1), PATH_ERR_FULL);  // beyond the event count
    EXPECT_EQ(PATH_eventcount(Handle(0)), PATH_QUEUED_EVENTS);
    EXPECT_EQ(PATH_clearevents(Handle(0)), 0);
    EXPECT_EQ(PATH_eventcount(Handle(0)), 0);
}

// Leaves node 0 with four values and checks which branch entry was taken. Entries are a low bound,
// a high bound and a target node. 10 and 50 lie inside a range. 64 is past both and goes to the
// 40-60 entry. 35 falls in the gap: it is 4 away from 31 but 5 away from 40, so the first entry
// wins and the part goes to node 5.
TEST_F(MusicTest, TheBranchValuePicksAnEntryOrTheNearest)
{
    MusicDataDesc desc = Data();
    // Nodes 5 and 6 carry segments 5 and 6, whose data lies at 5000 and 6000. That match lets the
    // check below compute the position as node * 1000; moving a node in this list breaks it.
    desc.Nodes = {Segment(1, 0, {{0, 31, 5}, {40, 60, 6}}), Segment(1), Segment(1), Segment(1), Segment(1), Segment(5), Segment(6)};
    ASSERT_EQ(Load(desc), 0);
    const int32_t slot = Open(0);
    for (const auto &[value, node] : std::vector<std::pair<int, int>>{{10, 5}, {50, 6}, {64, 6}, {35, 5}})
    {
        PATH_stop(Handle(0));
        // The double's Stop only counts calls and leaves the recorded segments in place, so they
        // are cleared by hand. Otherwise the size of 2 expected below would hold for the first
        // pass alone.
        MpxDouble::Slots[slot].Queued.clear();
        Start(0, 0);
        // Set after the node has started: the branch is chosen with the value in force when the
        // part leaves the node, not the one at its start.
        PATH_setvalue(Handle(0), value);
        // Near the end of the segment the part moves on.
        Service(3990);
        ASSERT_EQ(MpxDouble::Slots[slot].Queued.size(), 2u) << value;
        EXPECT_EQ(MpxDouble::Slots[slot].Queued[1].Position, node * 1000u) << value;
        // A following segment is queued with no hold, so it runs straight on from the one before;
        // the first segment on an idle part is queued with -1.
        EXPECT_EQ(MpxDouble::Slots[slot].Queued[1].Hold, 0);
    }
}

// A control node queues no segment itself but picks its branch by its remaining count, while a
// segment node sends the part back to it. The second half branches from part 0 to a node owned by
// part 1.
TEST_F(MusicTest, ControlNodesLoopAndBranchesLeaveForOtherParts)
{
    MusicDataDesc desc = Data();
    MusicNodeDesc loop;
    loop.Kind = PATH_NODE_CONTROL;
    loop.Count = 2;
    // The ranges are matched against the count: 2 and 1 fall in 1-15 and lead to node 1, 0 falls
    // in 0-0 and leads to node 3.
    loop.Branches = {{0, 0, 3}, {1, 15, 1}};
    desc.Nodes = {loop, Segment(2, 0, {{0, 127, 0}}), Segment(3, 1), Segment(4, 0)};
    ASSERT_EQ(Load(desc), 0);
    const int32_t slot0 = Open(0), slot1 = Open(1);
    // The loop node sends the part to node 1 twice (counts 2 and 1), then at
    // 0 on to node 3.
    Start(0, 0);
    Service(3990);
    Service(4000);
    std::vector<uint32_t> positions;
    for (const MpxSegment &segment : MpxDouble::Slots[slot0].Queued) positions.push_back(segment.Position);
    EXPECT_EQ(positions, (std::vector<uint32_t>{2000, 2000, 4000}));
    // A branch to part 1's node clears this part and moves part 1.
    ASSERT_EQ(PATH_branchto(Handle(0), 2), 0);
    Service(4000);
    Service();
    EXPECT_EQ(gPath.Players[0].Parts[0]->Node, -1);
    ASSERT_EQ(MpxDouble::Slots[slot1].Queued.size(), 1u);
    EXPECT_EQ(MpxDouble::Slots[slot1].Queued[0].Position, 3000u);
}

// Each event sets the volume to 80, compares it with its own bound and then sets the marker. 80 <=
// 80 and 80 <= 90 let the marker run, leaving 33 and an empty queue. 80 <= 70 fails, so the volume
// stays at 80 and the event remains queued at its condition.
TEST_F(MusicTest, ConditionLessOrEqualHoldsTheEventUntilTrue)
{
    MusicDataDesc desc = Data();
    desc.Nodes = {Segment(1)};
    for (uint32_t against : {80u, 90u, 70u})
    {
        MusicEventDesc event;
        MusicActionDesc condition = Action(1, against);
        condition.ConditionKind = 3;
        condition.Comparison = 6;
        // Setting 80 first gives the condition a known volume and also wipes the 33 left by the
        // pass before.
        event.Actions = {Action(9, 80), condition, Marker()};
        desc.Events.push_back(event);
    }
    ASSERT_EQ(Load(desc), 0);
    Open(0);
    for (const auto &[event, holds] : std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, false}})
    {
        PATH_clearevents(Handle(0));
        ASSERT_EQ(PATH_playevent(Handle(0), event), 0);
        Service();
        EXPECT_EQ(PATH_partvolume(Handle(0)), holds ? 33 : 80) << event;
        EXPECT_EQ(PATH_eventcount(Handle(0)), holds ? 0 : 1) << event;
    }
}

// With 700 ms elapsed of 4000, mode 0 waits for the next beat at 1000 (300 ms), mode 1 for the
// next bar at 2000 (1300 ms) and mode 2 for the segment's end (3300 ms). The marker must be absent
// one millisecond before that time and present exactly on it.
TEST_F(MusicTest, MusicalWaitsBecomeTimedWaits)
{
    MusicDataDesc desc = Data();
    desc.Nodes = {Segment(1)};
    // The segment is 4000 ms of 2 bars of 4 beats: beats of 500, bars of 2000.
    for (uint32_t mode : {0u, 1u, 2u})
    {
        MusicEventDesc event;
        event.Actions = {Action(3, mode << 4), Marker()};
        desc.Events.push_back(event);
    }
    ASSERT_EQ(Load(desc), 0);
    const int32_t slot = Open(0);
    Start(0, 0);
    for (const auto &[mode, wait] : std::vector<std::pair<int, uint32_t>>{{0, 300}, {1, 1300}, {2, 3300}})
    {
        PATH_clearevents(Handle(0));
        PATH_finishfades(Handle(0));
        // The marker of the previous pass left 33 here, which would hide a wait that ended too
        // soon.
        gPath.Players[0].Parts[0]->Volume = 0;
        // Elapsed and Remaining must add up to the segment's 4000 ms. The double does not move
        // them with the clock, so each pass sets them anew.
        MpxDouble::Slots[slot].Elapsed = 700;
        MpxDouble::Slots[slot].Remaining = 3300;
        gPath.Players[0].Parts[0]->NextStart = 1 << 30;  // keep the part on its node
        ASSERT_EQ(PATH_playevent(Handle(0), mode), 0);
        Service();
        Service(wait - 1);
        EXPECT_EQ(PATH_partvolume(Handle(0)), 0) << mode;
        Service(1);
        EXPECT_EQ(PATH_partvolume(Handle(0)), 33) << mode;
    }
}

// The condition does not come true, so the marker can run only through the limit. The first
// service starts the 500 ms count; at 499 the event still waits, and at 500 it goes on to its next
// action instead of being dropped.
TEST_F(MusicTest, AnActionWithATimeLimitGivesWayAfterIt)
{
    MusicDataDesc desc = Data();
    desc.Nodes = {Segment(1)};
    MusicEventDesc event;
    MusicActionDesc never = Action(1, 999);
    never.ConditionKind = 3;
    never.Comparison = 1;
    never.Limit = 500;
    event.Actions = {never, Marker()};
    desc.Events = {event};
    ASSERT_EQ(Load(desc), 0);
    Open(0);
    gPath.Players[0].Parts[0]->Volume = 0;
    ASSERT_EQ(PATH_playevent(Handle(0), 0), 0);
    Service();
    Service(499);
    EXPECT_EQ(PATH_partvolume(Handle(0)), 0);
    Service(1);
    EXPECT_EQ(PATH_partvolume(Handle(0)), 33);
}

// Fade parameters pack the target volume in the low byte, the curve from bit 8 and the time in
// milliseconds from bit 16. Halfway from 0 to 100, curve 1 has reached 50 and curve 2 already 75.
// With no time the target is set in the service that runs the action.
TEST_F(MusicTest, VolumeFadesFollowTheirCurves)
{
    MusicDataDesc desc = Data();
    desc.Nodes = {Segment(1)};
    // Target 100; curve 1, curve 2, and a fade of no time.
    for (uint32_t parameter : {100u | 1u << 8 | 1000u << 16, 100u | 2u << 8 | 1000u << 16, 100u | 1u << 8})
    {
        MusicEventDesc event;
        event.Actions = {Action(6, parameter)};
        desc.Events.push_back(event);
    }
    ASSERT_EQ(Load(desc), 0);
    const int32_t slot = Open(0);
    Start(0, 0);
    struct Case
    {
        int Event, AtStart, AtHalf;
    };
    for (const Case &c : {Case{0, 0, 50}, Case{1, 0, 75}, Case{2, 100, 100}})
    {
        const int event = c.Event, atHalf = c.AtHalf;
        // The fade before ended at 100, so the stream is put back to 0 to make the readings at the
        // start and halfway show this fade alone.
        MpxDouble::Slots[slot].Volume = 0;
        // Pushes the next segment change far beyond the clock, so the second of fading in each
        // pass does not carry the part off its node.
        gPath.Players[0].Parts[0]->NextStart = 1 << 30;
        ASSERT_EQ(PATH_playevent(Handle(0), event), 0);
        Service();
        EXPECT_EQ(MpxDouble::Slots[slot].Volume, c.AtStart) << event;
        Service(500);
        EXPECT_EQ(MpxDouble::Slots[slot].Volume, atHalf) << event;
        Service(500);
        EXPECT_EQ(MpxDouble::Slots[slot].Volume, 100) << event;
    }
}

// Playing a disabled event returns 0 but queues nothing, so a caller cannot tell from the result
// that it was dropped. An event may also enable and queue others from inside the service, and
// those can run in that same call.
TEST_F(MusicTest, EventsEnableDisableAndQueueOthers)
{
    MusicDataDesc desc = Data();
    desc.Nodes = {Segment(1)};
    MusicEventDesc disabled;
    disabled.Disabled = true;
    disabled.Actions = {Marker()};
    MusicEventDesc enabler;
    enabler.Actions = {Action(13, 0), Action(12, 0)};  // enable event 0, then queue it
    MusicEventDesc selfQueueing;
    selfQueueing.Actions = {Action(12, 2)};
    desc.Events = {disabled, enabler, selfQueueing};
    ASSERT_EQ(Load(desc), 0);
    Open(0);
    gPath.Players[0].Parts[0]->Volume = 0;
    ASSERT_EQ(PATH_playevent(Handle(0), 0), 0);
    EXPECT_EQ(PATH_eventcount(Handle(0)), 0);
    ASSERT_EQ(PATH_playevent(Handle(0), 1), 0);
    Service();
    EXPECT_EQ(PATH_partvolume(Handle(0)), 33);
    // An event that queues itself runs a bounded number of times a service.
    ASSERT_EQ(PATH_playevent(Handle(0), 2), 0);
    Service();
    // One copy may be left for the next service. What matters is that the call returns at all and
    // that the queue does not grow.
    EXPECT_LE(PATH_eventcount(Handle(0)), 1);
}

// The looped segment of part 1 is timed against part 0, the lead. Sync 2 starts it on the lead's
// next beat, sync 1 at the end of the lead's segment.
TEST_F(MusicTest, SynchronisedPartsStartOnTheLeadsBeatOrItsEnd)
{
    MusicDataDesc desc = Data();
    MusicNodeDesc onBeat = Segment(2, 1), atEnd = Segment(3, 1);
    for (MusicNodeDesc *node : {&onBeat, &atEnd})
    {
        node->Loop = true;
        node->Bars = 1;
        node->BeatsPerBar = 2;
    }
    onBeat.Sync = 2;
    atEnd.Sync = 1;
    desc.Nodes = {Segment(1), onBeat, atEnd};
    ASSERT_EQ(Load(desc), 0);
    const int32_t lead = Open(0);
    Memory.emplace_back(PATH_partmemsize(4, 0) / 8 + 1);
    // Opened by hand rather than through Open because the follower takes a start offset of 20
    // where the helper passes 100.
    ASSERT_EQ(PATH_openpart(Handle(1), "music/drums.abc", 20, 0, 4, 0, Memory.back().data(), PATH_partmemsize(4, 0)), 0);
    const int32_t follower = PATH_partslot(Handle(1));
    Start(0, 0);
    gPath.Players[0].Parts[0]->NextStart = 1 << 30;
    // The lead is 700 ms into 4000 ms of beats of 500.
    MpxDouble::Slots[lead].Elapsed = 700;
    MpxDouble::Slots[lead].Remaining = 3300;

    // Mode 2: a beat-long segment (4000 / 2 beats) on the lead's next beat.
    ASSERT_EQ(PATH_branchto(Handle(1), 1), 0);
    Service(1000);
    ASSERT_EQ(MpxDouble::Slots[follower].Queued.size(), 1u);
    EXPECT_EQ(MpxDouble::Slots[follower].Queued[0].Length, 2000);
    // The lead's next beat is at 1000 ms and it stands at 700, hence 300 from now.
    EXPECT_EQ(gPath.Players[0].Parts[1]->PendingStart, (int32_t)MpxDouble::Now + 300);
    EXPECT_EQ(PATH_partstate(Handle(1)), PATH_STATE_STARTING);

    // Mode 1: the first try notes the lead's end and waits; the next queues
    // the segment to start then.
    PathPart &part = *gPath.Players[0].Parts[1];  // back to idle, the lead playing on
    part.Node = part.CurrentRecord = -1;
    part.PendingStart = part.NextStart = -1;
    MpxDouble::Slots[follower].Queued.clear();
    ASSERT_EQ(PATH_branchto(Handle(1), 2), 0);
    Service(1000);
    EXPECT_TRUE(MpxDouble::Slots[follower].Queued.empty());
    EXPECT_EQ(PATH_eventcount(Handle(1)), 1);
    // Taken before the clock moves on by 10. The double still reports 3300 remaining after that,
    // so an end worked out again on the second try would come 10 ms late; the check proves the
    // noted end is used.
    const int32_t end = (int32_t)MpxDouble::Now + 3300;
    Service(10);
    ASSERT_EQ(MpxDouble::Slots[follower].Queued.size(), 1u);
    EXPECT_EQ(gPath.Players[0].Parts[1]->PendingStart, end);
    EXPECT_EQ(PATH_eventcount(Handle(1)), 0);
}
