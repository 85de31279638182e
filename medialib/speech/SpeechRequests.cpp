// Speech requests: posting into the request rows, choosing a row for a
// channel, and playing the channel's sentence through the play function.
#include "medialib/speech/SpeechInternal.h"

#include "base/core/Allocator.h"

#include <cstring>

namespace
{

// Rows and channel contexts keep a table index and a raw record pointer; this turns the pointer
// back into a byte offset so the record can be parsed again. If parsing fails, the event stays
// zeroed, since SpchReadEventAt writes its result only on success.
SpchEvent EventOf(int table, const uint8_t *record)
{
    SpchEvent event{};
    const SpchTableSlot &slot = gSpch.Tables[table];
    SpchReadEventAt(slot.Table, slot.Size, (size_t)(record - slot.Table), &event);
    return event;
}

void FreeRequest(SpchRequestCopy *request)
{
    if (request != nullptr && gSpch.Memory != nullptr) gSpch.Memory->Free(request, 0);
}

// Pending is lowered before the row is cleared because the channel number is read from the row.
// The row owns its request copy, which is released here too, so a caller must be finished with
// both.
void FreeRow(int r)
{
    SpchRow &row = gSpch.Rows[r];
    if (row.Active && row.Channel < SPCH_CHANNELS && gSpch.Channels[row.Channel].Pending > 0)
        gSpch.Channels[row.Channel].Pending--;
    FreeRequest(row.Request);
    row = SpchRow{};
}

// A lifetime of 0 means the row does not expire. The unsigned subtraction stays right when the
// clock wraps. With lifetime 500 and a post at 1000, the row is still alive at 1500 and expired at
// 1501.
bool Expired(const SpchRow &row, uint32_t now)
{
    const uint16_t lifetime = SpchU16(row.Event + 2);
    return lifetime != 0 && now - row.Time > lifetime;
}

// The variable set function's calls for the sentence that is about to play.
void SetVariables(const SpchSentence &sentence, const SpchEvent &event, const SpchAlternative &alternative)
{
    const uint8_t byte9 = (uint8_t)(sentence.Request.EventWord >> 16);
    // First pass: conditions that name an argument are set to that argument's value, but only if
    // the alternative being played uses the argument, either as a slot's own argument (byte 2) or
    // as an entry's source (byte 4).
    for (int i = 0; i < event.ConditionCount; i++)
    {
        const uint8_t *condition = event.Conditions + 3 * i;
        if ((condition[2] != 0 && condition[2] != 3) || condition[1] == 0) continue;
        bool used = false;
        for (int s = 0; s < alternative.SlotCount && !used; s++)
        {
            const uint8_t *slot = alternative.Slot(s);
            used = slot[2] == condition[1];
            for (int e = 0; e < slot[4] && !used; e++)
            {
                const uint8_t source = slot[SPCH_SLOT_HEADER + SPCH_SLOT_ENTRY * e + 4];
                used = source == condition[1];
            }
        }
        if (used) gSpch.Set(sentence.Request.EventWord, condition[0], sentence.Request.Argument(condition[1]), byte9);
    }
    // Second pass: an entry whose byte 5 names a condition reports the feature of the phrase
    // actually chosen. The value is a one-bit mask, so feature 5 is passed as 32, the same form in
    // which Passes tests arguments.
    for (int s = 0; s < sentence.SlotCount; s++)
    {
        const SpchSentenceSlot &chosen = sentence.Slots[s];
        SpchBank bank;
        if (!SpchBankAt(chosen.BankIndex, &bank)) continue;
        for (int e = 0; e < chosen.Slot[4] && e < bank.FeatureCount; e++)
        {
            const uint8_t index = chosen.Slot[SPCH_SLOT_HEADER + SPCH_SLOT_ENTRY * e + 5];
            if (index == SPCH_NO_CONDITION || index >= event.ConditionCount) continue;
            gSpch.Set(sentence.Request.EventWord, event.Conditions[3 * index], 1 << (bank.Feature(chosen.Variant, e) & 31), byte9);
        }
    }
}

// Plays the channel's sentence; the number of phrases played.
int PlaySentence(int k, bool interrupt)
{
    SpchChannel &channel = gSpch.Channels[k];
    SpchSentence &sentence = channel.Sentence;
    const SpchEvent event = EventOf(sentence.Table, sentence.Event);
    SpchAlternative alternative;
    SpchReadAlternative(event, sentence.AlternativeIndex, &alternative);
    if (gSpch.Set != nullptr) SetVariables(sentence, event, alternative);
    int played = sentence.SlotCount;
    if (gSpch.Play != nullptr)
    {
        // All handles are resolved before the first phrase goes out, so a sentence with one bank
        // gone plays nothing instead of a fragment.
        int index[SPCH_MAX_SLOTS];
        for (int s = 0; s < sentence.SlotCount; s++)
        {
            index[s] = SpchFindHandle(sentence.Slots[s].BankHandle);
            if (index[s] < 0) played = 0;
        }
        const SpchTableSlot &table = gSpch.Tables[sentence.Table];
        for (int s = 0; s < sentence.SlotCount && played > 0; s++)
        {
            SpchBank bank;
            if (!SpchBankAt(index[s], &bank)) continue;
            const SpchSentenceSlot &chosen = sentence.Slots[s];
            const int k2 = chosen.Variant;
            // Marks the variant as spent by clearing its bit in the bank data itself. Variant 10
            // is bit 2 of the second availability byte.
            if (bank.HasGroups()) bank.At[bank.Availability + 1 + k2 / 8] &= (uint8_t)~(1 << (k2 % 8));
            SpchPlayRecord record{};
            record.BankHandle = chosen.BankHandle;
            record.Offset = bank.Start(k2) * bank.UnitBytes;
            // Length has to be taken before the copy offset is added, because it subtracts Offset.
            // With units of 16 bytes, start 10 and next 15 give offset 160 and length 80; with End
            // 100, copy 2 then moves the offset on by 3200 to 3360.
            record.Length = bank.Next(k2) * bank.UnitBytes - record.Offset;
            if (chosen.Copy >= 0) record.Offset += (uint32_t)bank.End * bank.UnitBytes * (uint32_t)chosen.Copy;
            record.EventWord = sentence.Request.EventWord;
            record.Kind = table.Kind;
            record.BankSubId = bank.SubId;
            record.TableByte9 = table.Table[SPCH_TABLE_BYTE9];
            // Only the first slot carries the interrupt flag; the rest of the sentence is not
            // marked to cut in on its own beginning.
            record.Interrupt = interrupt && s == 0 ? 1 : 0;
            gSpch.Play(&record);
            // The history is a ring: one byte for the next position, then HistorySize variant
            // numbers. With size 4, position 3 wraps to 0. Collect reads the same ring to hold
            // back recent variants.
            if (bank.HistorySize > 0)
            {
                uint8_t &position = bank.At[bank.History];
                bank.At[bank.History + 1 + position] = (uint8_t)k2;
                position = (uint8_t)((position + 1) % bank.HistorySize);
            }
        }
    }
    SpchContext &context = channel.Context;
    // The record test matters because LastEvent is -1 after SPCH_stopall, which is also what event
    // number 65535 becomes as an int16_t. Without it, that event's first play would count as a
    // repeat. Repeats is what SpchBuildSentence compares with RepeatMax.
    if (context.LastEvent == (int16_t)event.Number && context.LastEventRecord != nullptr)
        context.Repeats++;
    else
    {
        context.LastEvent = (int16_t)event.Number;
        context.Repeats = 1;
    }
    context.LastEventRecord = sentence.Event;
    context.LastTable = sentence.Table;
    // Clearing the sentence also clears Ready, so the next service builds a new one. The context
    // has to take its record and table first.
    std::memset(&sentence, 0, sizeof(sentence));
    return played;
}

// True when the event played last lists this number among its follow-ups: a count byte, then
// 16-bit numbers. The flag is tested first because FollowUps is only set for events that carry it.
bool InFollowUps(const SpchContext &context, uint16_t number)
{
    if (context.LastEventRecord == nullptr) return false;
    const SpchEvent last = EventOf(context.LastTable, context.LastEventRecord);
    if (!(last.Flags & SPCH_EVENT_FOLLOW_UPS)) return false;
    for (int i = 0; i < last.FollowUps[0]; i++)
        if (SpchU16(last.FollowUps + 1 + 2 * i) == number) return true;
    return false;
}

// The row the channel serves next; -1 none.
int ChooseRow(int k, uint32_t now)
{
    const SpchContext &context = gSpch.Channels[k].Context;
    // If at least one live row follows up the last event, only such rows compete below, whatever
    // the priority of the others. Expired rows are left out so that they cannot shut out ordinary
    // ones.
    bool followUps = false;
    if (context.LastEventRecord != nullptr && (EventOf(context.LastTable, context.LastEventRecord).Flags & SPCH_EVENT_FOLLOW_UPS))
        for (int r = 0; r < SPCH_ROWS && !followUps; r++)
        {
            const SpchRow &row = gSpch.Rows[r];
            followUps = row.Active && row.Channel == k && !Expired(row, now) && InFollowUps(context, SpchU16(row.Event));
        }
    int best = -1;
    for (int r = 0; r < SPCH_ROWS; r++)
    {
        const SpchRow &row = gSpch.Rows[r];
        if (!row.Active || row.Channel != k) continue;
        if (Expired(row, now))
        {
            FreeRow(r);
            continue;
        }
        if (followUps && !InFollowUps(context, SpchU16(row.Event))) continue;
        if (best < 0)
        {
            best = r;
            continue;
        }
        const SpchRow &other = gSpch.Rows[best];
        const uint16_t priority = SpchU16(row.Event + 4), otherPriority = SpchU16(other.Event + 4);
        const uint32_t age = now - row.Time, otherAge = now - other.Time;
        // Higher priority wins; at equal priority the newer post wins; within the same time the
        // lower sequence, thus the earlier post, wins. Ages are compared instead of times so that
        // a clock wrap does not reverse the order.
        if (priority != otherPriority ? priority > otherPriority
            : age != otherAge         ? age < otherAge
                                      : row.Sequence < other.Sequence)
            best = r;
    }
    return best;
}

// Drops the channel's rows posted before the row that plays, unless kept.
void DropOlder(int k, int played)
{
    const SpchRow &chosen = gSpch.Rows[played];
    for (int r = 0; r < SPCH_ROWS; r++)
    {
        const SpchRow &row = gSpch.Rows[r];
        if (r == played || !row.Active || row.Channel != k || (row.Event[10] & SPCH_EVENT_KEPT)) continue;
        // The signed difference survives a clock wrap: chosen at 5 and row at 0xFFFFFFFE give 7,
        // so the row is older. Posts at the same time are ordered by Sequence.
        const int32_t since = (int32_t)(chosen.Time - row.Time);
        if (since > 0 || (since == 0 && row.Sequence < chosen.Sequence)) FreeRow(r);
    }
}

// Builds a sentence for the channel from its rows; true when one is ready.
bool StartChannel(int k, uint32_t now)
{
    if (k < 0 || k >= SPCH_CHANNELS) return false;
    SpchChannel &channel = gSpch.Channels[k];
    // Each turn returns or frees a row, and FreeRow lowers Pending, so the loop ends. A row that
    // MayPlay refuses or that yields no sentence is dropped, not kept for later.
    while (channel.Pending > 0)
    {
        const int r = ChooseRow(k, now);
        if (r < 0) return false;
        SpchRow &row = gSpch.Rows[r];
        if (gSpch.MayPlay == nullptr || gSpch.MayPlay(row.Request->EventWord) == 1)
        {
            std::memset(&channel.Sentence, 0, sizeof(channel.Sentence));
            if (SpchBuildSentence(row.Request, k) == 1)
            {
                // DropOlder reads the chosen row's time and sequence, so it must run before that
                // row is freed. The sentence holds its own copy of the request and outlives the
                // row.
                DropOlder(k, r);
                FreeRow(r);
                return true;
            }
        }
        FreeRow(r);
    }
    return false;
}

// The guard stops re-entry: a callback that asks for service while a sentence is built or played
// gets 0. A sentence already marked Ready plays before the rows are looked at.
int ServeChannel(int k, bool interrupt)
{
    if (k < 0 || k >= SPCH_CHANNELS || gSpch.ServiceGuard) return 0;
    gSpch.ServiceGuard = true;
    int played = 0;
    if (gSpch.Channels[k].Sentence.Ready || StartChannel(k, SpchNow())) played = PlaySentence(k, interrupt);
    gSpch.ServiceGuard = false;
    return played;
}

// A row for a request of priority p on channel k; -1 none.
int FindRow(uint16_t p, int k, uint32_t now)
{
    for (int r = 0; r < SPCH_ROWS; r++)
        if (!gSpch.Rows[r].Active) return r;
    // Reached only when all rows are active, so Expired can read each row's event record.
    for (int r = 0; r < SPCH_ROWS; r++)
        if (Expired(gSpch.Rows[r], now))
        {
            FreeRow(r);
            return r;
        }
    for (int r = 0; r < SPCH_ROWS; r++)
    {
        const SpchRow &row = gSpch.Rows[r];
        // Takes the first row of this channel whose priority is not above p, which need not be the
        // lowest one. Rows of other channels are not displaced, so the request can still be
        // refused.
        if (row.Channel == k && SpchU16(row.Event + 4) <= p)
        {
            FreeRow(r);
            return r;
        }
    }
    return -1;
}

} // namespace

int SPCH_request(uint32_t eventWord, int32_t argumentCount, const int32_t *arguments)
{
    if (gSpch.Initialised != SPCH_INITIALISED || gSpch.Memory == nullptr || gSpch.PostGuard) return 0;
    if (argumentCount < 0 || argumentCount > SPCH_MAX_ARGUMENTS || (argumentCount > 0 && arguments == nullptr)) return 0;
    AllocatorParam alignment{ALLOCATOR_PARAM_ALIGNMENT, 4, nullptr};
    SpchRequestCopy *copy = (SpchRequestCopy *)gSpch.Memory->Alloc((int)sizeof(SpchRequestCopy), &alignment);
    if (copy == nullptr) return 0;
    std::memset(copy, 0, sizeof(*copy));
    copy->EventWord = eventWord;
    copy->Count = argumentCount;
    if (argumentCount > 0) std::memcpy(copy->Arguments, arguments, sizeof(int32_t) * (size_t)argumentCount);

    // Held until the return, including the immediate service below, so a request posted from a
    // callback during that time is refused.
    gSpch.PostGuard = true;
    int posted = 0;
    int table = -1;
    const uint8_t *record = SpchFindEvent(eventWord, &table);
    // The draw is 0 to 99, so a probability of 99 or more passes each time. Key -1 keeps the draw
    // out of the random history.
    if (record != nullptr && record[9] >= SPCH_random(100, -1))
    {
        const int k = gSpch.Tables[table].Kind;
        const uint32_t now = SpchNow();
        const int r = FindRow(SpchU16(record + 4), k, now);
        if (r >= 0)
        {
            // Numbers posts that share one time value; a new time starts again at 0. ChooseRow and
            // DropOlder use it to break ties.
            gSpch.SequenceCounter = now == gSpch.LastPostTime ? (uint16_t)(gSpch.SequenceCounter + 1) : 0;
            gSpch.LastPostTime = now;
            SpchRow &row = gSpch.Rows[r];
            // The row now owns the copy. Serving the channel below may already free both, so
            // neither is touched after it; only a request that got no row has its copy freed at
            // the end.
            row = SpchRow{now, gSpch.SequenceCounter, 1, (uint8_t)k, table, record, copy};
            gSpch.Channels[k].Pending++;
            gSpch.Channels[k].LastRow = r;
            posted = 1;
            if (record[10] & SPCH_EVENT_AT_ONCE)
                ServeChannel(k, true);
        }
    }
    if (!posted) FreeRequest(copy);
    gSpch.PostGuard = false;
    return posted;
}

int SPCH_service(int32_t channel)
{
    if (gSpch.Initialised != SPCH_INITIALISED) return 0;
    return ServeChannel(channel, false);
}

void SPCH_stopall()
{
    // Rows are freed first, as that releases their request copies and still uses the channels'
    // Pending counts, which the loop below wipes.
    for (int r = 0; r < SPCH_ROWS; r++)
        if (gSpch.Rows[r].Active) FreeRow(r);
    for (SpchChannel &channel : gSpch.Channels)
    {
        std::memset(&channel, 0, sizeof(channel));
        channel.LastRow = -1;
        channel.Context.LastEvent = -1;
    }
}

// Rows that have expired but have not yet been swept by ChooseRow or FindRow are still counted. A
// channel out of range gives 0.
int32_t SPCH_pending(int32_t channel)
{
    return channel >= 0 && channel < SPCH_CHANNELS ? gSpch.Channels[channel].Pending : 0;
}
