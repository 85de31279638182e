/*
 * Fires the events of a clip whose times are crossed between two evaluations. Both formats share
 * WalkEvents, which turns a pair of times into a run of event indices and keeps the cursor and the
 * previous time in the channel object; each format supplies one function for an event's time and
 * one that fires it. Plain events are handed over as they lie in the data, while packed ones are
 * first expanded from their bit fields. The check functions test the ranges that firing later
 * reads without tests of its own.
 */
#include "gfxlib/animation/EventChannels.h"

#include "base/bRef32.h"
#include "gfxlib/animation/AnimChannelClasses.h"
#include "gfxlib/animation/AnimDataCheck.h"

#include <cstring>

namespace ZJGL
{

uint32_t ReadPackedBits(const uint8_t *stream, uint32_t *bit, uint32_t count)
{
    uint32_t value = 0;
    for (uint32_t got = 0; got < count;)
    {
        const uint32_t position = *bit & 7;
        // Takes the rest of the current byte or what is still wanted, whichever is less. Reading 7
        // bits from position 6 takes 2 bits of the first byte, then 5 of the second, which go in
        // shifted up by 2.
        const uint32_t take = 8 - position < count - got ? 8 - position : count - got;
        const uint32_t bits = ((uint32_t)stream[*bit >> 3] >> position) & ((1u << take) - 1);
        // A 32-bit shift by 32 or more is undefined in C++. The position still advances over the
        // dropped bits, so the next field starts at the right place.
        if (got < 32)
            value |= bits << got; // bits beyond the 32nd do not fit the value
        got += take;
        *bit += take;
    }
    return value;
}

static void Construct(AnimChannel *channel)
{
    EventChannel *c = (EventChannel *)channel;
    c->Cursor = 0;
    c->PreviousTime = 0.0f;
}

static void AttachData(AnimChannel *channel, const void *data)
{
    AnimStoreData(channel, data);
    // The cursor is an index into the former data's events, so it starts again with new data.
    Construct(channel);
}

// Walks the events crossed from t0 to t1 and fires them in order: after a
// loop (t1 before t0) the events to the end first, then those from the start;
// with t1 = t0 the events exactly at that time fire again. Time is the time
// of an event by index, Fire fires one.
template <typename Time, typename Fire>
static void WalkEvents(EventChannel *c, uint32_t n, float t0, float t1, Time time, Fire fire)
{
    // Handled first because n - 1 below would wrap round for an empty list.
    if (n == 0)
    {
        c->PreviousTime = t1;
        return;
    }
    uint32_t at = c->Cursor < n ? c->Cursor : n - 1;
    // The cursor holds only while time runs on from the last call. When t0 lies before that, it
    // steps back until the event before it is no later than t0.
    if (t0 < c->PreviousTime)
    {
        while (at > 0 && time(at - 1) > t0)
            at--;
    }
    // Events at t0 were fired by the call that ended there, so the range is open at t0 and closed
    // at t1. With events at 2, 5 and 9, a call from 2 to 5 fires the one at 5, and the next from 5
    // to 9 only the one at 9.
    while (at < n && time(at) <= t0)
        at++;
    // The skip above has also passed the events at t1, so go back to the first of them. With
    // events at 2, 5, 5 and 9 and both times 5, the index is 3 after the skip and returns to 1,
    // and the last loop fires both.
    if (t1 == t0)
    {
        if (at > n - 1)
            at = n - 1;
        while (at > 0 && time(at - 1) >= t1)
            at--;
        if (time(at) < t1)
            at = n; // no event lies at t1: nothing fires again
    }
    else if (t1 < t0)
    {
        // Going from 28 to 3 fires what lies after 28, then the events from the start up to and
        // including 3. Any step backward counts as a loop, even a short one: from 10 to 9
        // everything fires except events after 9 and up to 10.
        for (; at < n; at++)
            fire(at);
        at = 0;
    }
    for (; at < n && time(at) <= t1; at++)
        fire(at);
    // Stays a valid index when the list is used up; the skip over events up to t0 passes the last
    // one again on the next call.
    c->Cursor = at == n ? n - 1 : at;
    c->PreviousTime = t1;
}

// An index past the table gives null, which both fire functions pass over, so data may name
// handlers that the caller does not supply.
static AnimEventHandler *HandlerAt(const AnimEventHandlers *handlers, uint32_t index)
{
    return handlers != nullptr && index < handlers->Count ? handlers->Table[index] : nullptr;
}

// ---- type 1 ----

static bool EventCheck(AnimDataCheck *check, uint32_t ref)
{
    const EventChannelData *data = (const EventChannelData *)check->Read(ref, sizeof(EventChannelData), 4);
    if (data == nullptr)
        return check->Fail("event channel at 0x%x lies outside its image", ref);
    // The product is formed in 64 bits, so a huge count cannot wrap to a small size.
    return check->Read(ref, sizeof(EventChannelData) + (uint64_t)data->EventCount * sizeof(EventRecord), 4) != nullptr ||
           check->Fail("event channel at 0x%x: its %u events lie outside its image", ref, data->EventCount);
}

static bool EventFireEvents(AnimChannel *channel, float t0, float t1, const AnimEventHandlers *handlers, void *context)
{
    EventChannel *c = (EventChannel *)channel;
    const EventChannelData *data = (const EventChannelData *)c->Data();
    if (data == nullptr)
        return false;
    const EventRecord *events = (const EventRecord *)(data + 1);
    WalkEvents(
        c, data->EventCount, t0, t1, [&](uint32_t i) { return events[i].Time; },
        [&](uint32_t i) {
            AnimEventHandler *handler = HandlerAt(handlers, events[i].Handler);
            // The handler gets the evaluation time t1; the event's own time is in the record.
            if (handler != nullptr)
                handler->Handle(t1, &events[i], context);
        });
    return true;
}

// Events write no pose values; the pose only brings the handler table, and there is no context on
// this path.
static void EventEvaluateRange(AnimChannel *channel, float t0, float t1, AnimPose *out)
{
    EventFireEvents(channel, t0, t1, out->Handlers, nullptr);
}

const AnimChannelClass gEventChannelClass = {
    .Name = "EventChannel",
    .ObjectSize = sizeof(EventChannel),
    .Construct = Construct,
    .EvaluateRange = EventEvaluateRange,
    .FireEvents = EventFireEvents,
    .AttachData = AttachData,
    .Check = EventCheck,
};

// ---- type 24 ----

static const PackedEventKind *KindsOf(const PackedEventDescriptors *descriptors)
{
    return (const PackedEventKind *)(descriptors + 1);
}

// Every event's kind, fields and payload bits must lie in the image; an event
// of too many fields is only checked as far as its kind (it never fires).
static bool PackedCheck(AnimDataCheck *check, uint32_t ref)
{
    const PackedEventChannelData *data =
        (const PackedEventChannelData *)check->Read(ref, sizeof(PackedEventChannelData), 4);
    if (data == nullptr)
        return check->Fail("packed event channel at 0x%x lies outside its image", ref);
    const PackedEventRecord *events = (const PackedEventRecord *)check->Read(
        ref + sizeof(PackedEventChannelData), (uint64_t)data->EventCount * sizeof(PackedEventRecord), 4);
    if (events == nullptr && data->EventCount > 0)
        return check->Fail("packed event channel at 0x%x: its %u events lie outside its image", ref,
                           data->EventCount);
    // Only events lead to the descriptors, so an empty channel passes whatever its other
    // references hold.
    if (data->EventCount == 0)
        return true;
    const PackedEventDescriptors *descriptors =
        (const PackedEventDescriptors *)check->Read(data->Descriptors, sizeof(PackedEventDescriptors), 4);
    if (descriptors == nullptr)
        return check->Fail("packed event channel at 0x%x: its descriptors lie outside its image", ref);
    for (uint32_t i = 0; i < data->EventCount; i++)
    {
        const uint64_t kindAt = (uint64_t)data->Descriptors + sizeof(PackedEventDescriptors) +
                                (uint64_t)events[i].EventKind * sizeof(PackedEventKind);
        const PackedEventKind *kind = (const PackedEventKind *)check->Read(kindAt, sizeof(PackedEventKind), 4);
        if (kind == nullptr)
            return check->Fail("packed event %u: its kind %u lies outside the image", i, events[i].EventKind);
        // In these two cases PackedFireEvents reads neither the field tables nor the payload.
        if (kind->FieldCount > PACKED_EVENT_MAX_FIELDS || kind->FieldCount == 0)
            continue;
        // FirstField counts fields, which are one byte each in the width table and four in the
        // bias table.
        const uint64_t widthAt = (uint64_t)descriptors->Widths + kind->FirstField;
        const uint64_t biasAt = (uint64_t)descriptors->Biases + 4ull * kind->FirstField;
        const uint8_t *widths = check->Read(widthAt, kind->FieldCount, 1);
        if (widths == nullptr || check->Read(biasAt, 4ull * kind->FieldCount, 4) == nullptr)
            return check->Fail("packed event %u: its fields lie outside the image", i);
        const uint16_t *offset =
            (const uint16_t *)check->Read((uint64_t)data->PayloadOffsets + 2ull * events[i].PayloadIndex, 2, 2);
        // The widths give the payload's size: 3, 7 and 12 bits make 22, which take (22 + 7) / 8 =
        // 3 bytes. A payload of no bits needs no stream.
        uint64_t bits = 0;
        for (uint32_t f = 0; f < kind->FieldCount; f++)
            bits += widths[f];
        if (offset == nullptr ||
            (bits > 0 && check->Read((uint64_t)data->BitStream + *offset, (bits + 7) / 8, 1) == nullptr))
            return check->Fail("packed event %u: its payload lies outside the image", i);
    }
    return true;
}

static bool PackedFireEvents(AnimChannel *channel, float t0, float t1, const AnimEventHandlers *handlers,
                             void *context)
{
    EventChannel *c = (EventChannel *)channel;
    const PackedEventChannelData *data = (const PackedEventChannelData *)c->Data();
    if (data == nullptr)
        return false;
    const PackedEventRecord *events = (const PackedEventRecord *)(data + 1);
    WalkEvents(
        c, data->EventCount, t0, t1, [&](uint32_t i) { return events[i].Time; },
        [&](uint32_t i) {
            const PackedEventDescriptors *descriptors = (const PackedEventDescriptors *)bRef32Decode(data->Descriptors);
            const PackedEventKind &kind = KindsOf(descriptors)[events[i].EventKind];
            AnimEventHandler *handler = HandlerAt(handlers, kind.Handler);
            // The limit must be tested before the fields are read, since they go into a stack
            // array of exactly that size.
            if (handler == nullptr || kind.FieldCount > PACKED_EVENT_MAX_FIELDS)
                return;
            int32_t fields[PACKED_EVENT_MAX_FIELDS];
            if (kind.FieldCount > 0)
            {
                const uint8_t *widths = (const uint8_t *)bRef32Decode(descriptors->Widths) + kind.FirstField;
                const int32_t *biases = (const int32_t *)bRef32Decode(descriptors->Biases) + kind.FirstField;
                // The offset is in bytes, so a payload begins on a byte boundary and its bit
                // position at 0.
                const uint16_t offset = ((const uint16_t *)bRef32Decode(data->PayloadOffsets))[events[i].PayloadIndex];
                const uint8_t *stream = (const uint8_t *)bRef32Decode(data->BitStream) + offset;
                uint32_t bit = 0;
                // Fields follow each other without gaps and have to be read in order, as bit runs
                // on from one to the next. Adding the bias unsigned lets negative ones wrap to the
                // right result: a raw 5 with a bias of -8 gives -3.
                for (uint32_t f = 0; f < kind.FieldCount; f++)
                    fields[f] = (int32_t)(ReadPackedBits(stream, &bit, widths[f]) + (uint32_t)biases[f]);
            }
            // The caller's context travels inside the payload, whose address takes its place in
            // the call. The event and its fields are on the stack, so a handler has to copy what
            // it needs later; with a FieldCount of 0 the fields are not set.
            UnpackedEvent event = {kind.Handler, events[i].Time, {0, 0}, {context, kind.Word, kind.FieldCount, fields}};
            handler->Handle(t1, &event, &event.Payload);
        });
    return true;
}

static void PackedEvaluateRange(AnimChannel *channel, float t0, float t1, AnimPose *out)
{
    PackedFireEvents(channel, t0, t1, out->Handlers, nullptr);
}

const AnimChannelClass gPackedEventChannelClass = {
    .Name = "PackedEventChannel",
    .ObjectSize = sizeof(EventChannel),
    .Construct = Construct,
    .EvaluateRange = PackedEvaluateRange,
    .FireEvents = PackedFireEvents,
    .AttachData = AttachData,
    .Check = PackedCheck,
};

} // namespace ZJGL
