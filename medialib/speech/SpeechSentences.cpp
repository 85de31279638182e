// Event tables and sentence building: conditions, alternatives in weighted
// random order, and the phrase variants each slot of an alternative picks
// under its feature constraints, links between slots and the banks' history.
#include "medialib/speech/SpeechInternal.h"

#include <cstring>

// ---- reading event tables ----

static size_t VariablesAt(const uint8_t *table)
{
    // The variables follow the event offsets, rounded up to a multiple of 4: offsets ending at
    // byte 14 put them at 16.
    return ((size_t)SPCH_TABLE_EVENTS + 2 * (size_t)SpchU16(table + SPCH_TABLE_EVENT_COUNT) + 3) & ~(size_t)3;
}

// The table stores each record's place in units of four bytes, so a stored 25 means byte 100. An
// index outside the event count gives false and leaves out untouched.
bool SpchReadEvent(const uint8_t *table, size_t size, int index, SpchEvent *out)
{
    if (index < 0 || index >= SpchU16(table + SPCH_TABLE_EVENT_COUNT)) return false;
    return SpchReadEventAt(table, size, 4 * (size_t)SpchU16(table + SPCH_TABLE_EVENTS + 2 * (size_t)index), out);
}

// Walks the record's arrays in their stored order with a running end, and copies the result out
// only when the whole record fits in size. A failed read therefore leaves the caller's event as it
// was.
bool SpchReadEventAt(const uint8_t *table, size_t size, size_t at, SpchEvent *out)
{
    if (at + SPCH_EVENT_HEADER > size) return false;
    const uint8_t *e = table + at;
    SpchEvent event{};
    event.At = e;
    event.Number = SpchU16(e);
    event.Lifetime = SpchU16(e + 2);
    event.Priority = SpchU16(e + 4);
    event.AlternativeCount = e[6];
    event.ConditionCount = e[7];
    // One byte holds two counts: 0x23 means RepeatMax 3 and two argument masks.
    event.RepeatMax = e[8] & 15;
    event.ArgumentMaskCount = e[8] >> 4;
    event.Probability = e[9];
    event.Flags = e[10];
    event.ArgumentCount = e[11];
    event.MaskBytes = (event.ConditionCount + 7) / 8;
    // The answers to conditions are collected in 32-bit words when a sentence is built, one bit
    // for each condition, so more than 32 cannot be represented.
    if (event.ConditionCount > 32) return false;
    size_t end = at + SPCH_EVENT_HEADER + 2 * (size_t)event.AlternativeCount;
    event.Conditions = table + end;
    end += 3 * (size_t)event.ConditionCount;
    event.Masks = table + end;
    // Two bit masks per alternative, each rounded up to whole bytes: 3 alternatives with 9
    // conditions take 3 * 2 * 2 = 12 bytes.
    end += (size_t)event.AlternativeCount * 2 * event.MaskBytes;
    event.ArgumentMasks = table + end;
    end += 3 * (size_t)event.ArgumentMaskCount;
    if (event.Flags & SPCH_EVENT_ARGUMENT_KEYS)
    {
        event.Keys = table + end;
        end += 4 + 2 * (size_t)event.AlternativeCount;
    }
    if (event.Flags & SPCH_EVENT_FOLLOW_UPS)
    {
        // The count byte itself must lie inside the table before it is read to size the list.
        if (end >= size) return false;
        event.FollowUps = table + end;
        end += 1 + 2 * (size_t)table[end];
    }
    if (end > size) return false;
    *out = event;
    return true;
}

// Reads without any bounds test; SpchCheckTable makes sure beforehand that the header fits.
void SpchReadAlternative(const SpchEvent &event, int a, SpchAlternative *out)
{
    const uint8_t *at = event.Alternative(a);
    SpchAlternative alternative{};
    alternative.At = at;
    // The low five bits are scaled by a power of four from the top three: 0x43 is 3 << 4 = 48.
    // Weight 0 does not exclude the alternative, it only puts it at the end of the order.
    alternative.Weight = (uint32_t)(at[0] & 31) << (2 * (at[0] >> 5));
    alternative.Probability = at[1];
    // Slot count and mode share a byte: 0x0E means three slots and mode 2.
    alternative.SlotCount = at[2] >> 2;
    alternative.Mode = at[2] & 3;
    alternative.LinkCount = at[3];
    alternative.ArgumentMaskCount = at[4];
    *out = alternative;
}

// A slot entry's link byte names a link word or a table variable that exists.
static bool CheckSlot(const uint8_t *table, size_t size, const SpchEvent &event, const SpchAlternative &alternative,
                      const uint8_t *slot)
{
    const size_t at = (size_t)(slot - table);
    // The header is tested first because slot[4], the entry count, may only be read once the
    // header is known to fit.
    if (at + SPCH_SLOT_HEADER > size || at + SPCH_SLOT_HEADER + SPCH_SLOT_ENTRY * (size_t)slot[4] > size) return false;
    const int variables = SpchU16(table + SPCH_TABLE_VARIABLE_COUNT);
    for (int e = 0; e < slot[4]; e++)
    {
        const uint8_t *entry = slot + SPCH_SLOT_HEADER + SPCH_SLOT_ENTRY * e;
        if (entry[5] != SPCH_NO_CONDITION && entry[5] >= event.ConditionCount) return false;
        if (entry[4] != SPCH_SOURCE_WRITE && entry[4] != SPCH_SOURCE_MATCH) continue;
        // The high bit chooses the name space: 0x82 is link 2 and needs a LinkCount of at least 3,
        // while 0x02 is table variable 2. These bytes later index LinkSet and the variables
        // directly.
        if (entry[6] & 0x80 ? (entry[6] & 0x7F) >= alternative.LinkCount : entry[6] >= variables) return false;
    }
    return true;
}

// Sentence building follows the offsets and counts in a table without testing them again, so a
// table has to pass here before its events are used.
bool SpchCheckTable(const uint8_t *table, size_t size)
{
    if (table == nullptr || size < SPCH_TABLE_EVENTS || table[SPCH_TABLE_MARKER0] != 3 || table[SPCH_TABLE_MARKER1] != 17)
        return false;
    const int events = SpchU16(table + SPCH_TABLE_EVENT_COUNT);
    const size_t variablesEnd = VariablesAt(table) + SpchU16(table + SPCH_TABLE_VARIABLE_COUNT);
    if (variablesEnd > size) return false;
    for (int i = 0; i < events; i++)
    {
        // The records lie behind the variables, which the builder writes.
        SpchEvent event;
        if (!SpchReadEvent(table, size, i, &event) || (size_t)(event.At - table) < variablesEnd) return false;
        for (int a = 0; a < event.AlternativeCount; a++)
        {
            const size_t at = (size_t)(event.Alternative(a) - table);
            if (at + SPCH_ALTERNATIVE_HEADER > size) return false;
            SpchAlternative alternative;
            SpchReadAlternative(event, a, &alternative);
            // An alternative that is not usable is skipped, not treated as an error, since Try
            // refuses it as well.
            if (!alternative.Usable()) continue;
            if (at + SPCH_ALTERNATIVE_HEADER + alternative.SlotCount + 4 * (size_t)alternative.ArgumentMaskCount > size)
                return false;
            for (int s = 0; s < alternative.SlotCount; s++)
                if (!CheckSlot(table, size, event, alternative, alternative.Slot(s))) return false;
        }
    }
    return true;
}

// ---- building ----

namespace
{

// What Collect found for one slot. First and Count mark the slot's stretch of Builder::List; Copy
// is -1 unless the slot picks a copy by argument.
struct SlotWork
{
    int BankIndex;
    int16_t Copy;
    int First, Count;
    bool Done;
};

// Works out one alternative at a time: Try collects the candidate variants of each slot, then
// Choose picks one per slot so that the links agree. The same object serves all alternatives of a
// request, so Try resets the state it depends on.
struct Builder
{
    const SpchRequestCopy *Request;
    uint8_t *Table;
    const SpchEvent *Event;
    SpchAlternative Alternative;
    SlotWork Slots[SPCH_MAX_SLOTS];
    SpchBank Banks[SPCH_MAX_SLOTS];
    uint8_t List[SPCH_MAX_CANDIDATES];
    int Used;
    // Records only that a collected slot writes the link. The value depends on the variant chosen
    // and is worked out in LinksHold.
    bool LinkSet[SPCH_MAX_LINKS];
    // Counted from the slot's First, not from the start of List.
    int Choice[SPCH_MAX_SLOTS];

    const uint8_t *Entry(int s, int e) const { return Alternative.Slot(s) + SPCH_SLOT_HEADER + SPCH_SLOT_ENTRY * e; }
    // The variables live inside the table, so a value written for one sentence still constrains
    // later ones.
    uint8_t *Variables() const { return Table + VariablesAt(Table); }

    // Sources from 1 up to just below SPCH_SOURCE_WRITE are argument numbers; 0 means no source.
    bool ArgumentSource(uint8_t source) const { return source != 0 && source < SPCH_SOURCE_WRITE; }

    // Only links can hold a slot back. Table variables have a value or SPCH_UNSET from the start
    // and are tested in Passes.
    bool InputsSet(int s) const
    {
        const uint8_t *slot = Alternative.Slot(s);
        for (int e = 0; e < slot[4]; e++)
        {
            const uint8_t *entry = Entry(s, e);
            if (entry[4] == SPCH_SOURCE_MATCH && (entry[6] & 0x80) && !LinkSet[entry[6] & 0x7F]) return false;
        }
        return true;
    }

    // A variant must satisfy every entry: feature 3 needs bit 8 in the entry's mask and, if the
    // entry names an argument, in that argument too. Features of 32 and up are rejected before the
    // shift. An unset variable accepts any feature; link matches are left to LinksHold.
    bool Passes(const SpchBank &bank, int s, int k) const
    {
        const uint8_t *slot = Alternative.Slot(s);
        for (int e = 0; e < slot[4]; e++)
        {
            const uint8_t *entry = Entry(s, e);
            const uint8_t f = bank.Feature(k, e);
            if (f >= 32 || !(SpchU32(entry) & 1u << f)) return false;
            if (ArgumentSource(entry[4]) && !((uint32_t)Request->Argument(entry[4]) & 1u << f)) return false;
            if (entry[4] == SPCH_SOURCE_MATCH && !(entry[6] & 0x80))
            {
                const uint8_t variable = Variables()[entry[6]];
                if (variable != SPCH_UNSET && variable != f) return false;
            }
        }
        return true;
    }

    // The slot's bank and its candidates; false when it has none.
    bool Collect(int s)
    {
        const uint8_t *slot = Alternative.Slot(s);
        const uint16_t id = SpchU16(slot);
        const int32_t argument = Request->Argument(slot[2]);
        SlotWork &work = Slots[s];
        work.Copy = -1;
        // Byte 3 says what the argument is for: 0 ignores it, 1 uses it as the bank's sub id, 2
        // uses it as the copy to play. Other values fail the slot.
        if (slot[3] == 0)
            work.BankIndex = SpchFindBank(id);
        else if (slot[3] == 1)
            work.BankIndex = SpchFindBankSub(id, (uint16_t)argument);
        else if (slot[3] == 2)
        {
            work.BankIndex = SpchFindBank(id);
            work.Copy = (int16_t)argument;
        }
        else
            return false;
        SpchBank &bank = Banks[s];
        if (!SpchBankAt(work.BankIndex, &bank) || slot[4] > bank.FeatureCount) return false;
        // The range is tested on the full argument, not on work.Copy, which was already narrowed
        // to 16 bits.
        if (slot[3] == 2 && (bank.ArgumentLimit == SPCH_NO_ARGUMENT_LIMIT || argument < 0 || argument >= bank.ArgumentLimit))
            return false;
        // Gives up before walking the variants when an argument has no bit in common with the
        // bank's mask for that feature.
        for (int e = 0; e < slot[4]; e++)
        {
            const uint8_t *entry = Entry(s, e);
            if (ArgumentSource(entry[4]) && !((uint32_t)Request->Argument(entry[4]) & bank.Mask(e))) return false;
        }
        work.First = Used;
        work.Count = 0;
        // The variant played longest ago among those that pass but are still in the history, kept
        // as a fallback.
        int oldest = -1, oldestAge = -1;
        for (int k = 0; k < bank.VariantCount; k++)
        {
            if (!Passes(bank, s, k) || (bank.HasGroups() && !bank.Available(k)) || (work.Copy >= 0 && !bank.Present(work.Copy, k)))
                continue;
            // How long ago the variant played: its newest place in the ring
            // counted back from the next position; h + 1 when it is not there.
            int age = bank.HistorySize + 1;
            for (int i = 1; i <= bank.HistorySize; i++)
            {
                // Adding twice the size keeps the dividend from going negative: with size 4 and
                // next position 1, i = 1 gives place 0 and i = 2 gives place 3.
                const int place = (bank.At[bank.History] - i + 2 * bank.HistorySize) % bank.HistorySize;
                if (bank.At[bank.History + 1 + place] == k)
                {
                    age = i;
                    break;
                }
            }
            if (age <= bank.HistorySize)
            {
                if (age > oldestAge)
                {
                    oldestAge = age;
                    oldest = k;
                }
                continue;
            }
            if (Used < SPCH_MAX_CANDIDATES)
            {
                List[Used++] = (uint8_t)k;
                work.Count++;
            }
        }
        // Used only when each passing variant played recently: repeating the oldest is preferred
        // to losing the alternative. With ages 1, 3 and 2, the variant of age 3 is taken.
        if (work.Count == 0 && oldest >= 0 && Used < SPCH_MAX_CANDIDATES)
        {
            List[Used++] = (uint8_t)oldest;
            work.Count = 1;
        }
        if (work.Count == 0) return false;
        for (int e = 0; e < slot[4]; e++)
        {
            const uint8_t *entry = Entry(s, e);
            // Links are marked only once the slot has candidates; this is what lets InputsSet
            // release the slots that match them.
            if (entry[4] == SPCH_SOURCE_WRITE && (entry[6] & 0x80)) LinkSet[entry[6] & 0x7F] = true;
        }
        work.Done = true;
        return true;
    }

    // Valid only after the slot has been collected and Choice[s] is set.
    uint8_t FeatureOf(int s, int e) const { return Banks[s].Feature(List[Slots[s].First + Choice[s]], e); }

    // Tests the current Choice of all slots together. The first entry to write a link fixes its
    // value, and each entry matching that link must have the same feature. A link without a value
    // stays -1, which equals no feature, so a match on it fails.
    bool LinksHold() const
    {
        int links[SPCH_MAX_LINKS];
        for (int &link : links) link = -1;
        for (int s = 0; s < Alternative.SlotCount; s++)
            for (int e = 0; e < Alternative.Slot(s)[4]; e++)
            {
                const uint8_t *entry = Entry(s, e);
                if (entry[4] == SPCH_SOURCE_WRITE && (entry[6] & 0x80) && links[entry[6] & 0x7F] < 0)
                    links[entry[6] & 0x7F] = FeatureOf(s, e);
            }
        for (int s = 0; s < Alternative.SlotCount; s++)
            for (int e = 0; e < Alternative.Slot(s)[4]; e++)
            {
                const uint8_t *entry = Entry(s, e);
                if (entry[4] == SPCH_SOURCE_MATCH && (entry[6] & 0x80) && links[entry[6] & 0x7F] != FeatureOf(s, e))
                    return false;
            }
        return true;
    }

    bool Choose()
    {
        const int slots = Alternative.SlotCount;
        if (Alternative.LinkCount == 0)
        {
            // Without links the slots are independent. The bank index serves as the random key, so
            // SPCH_random steers away from places it gave out lately for that bank.
            for (int s = 0; s < slots; s++) Choice[s] = SPCH_random(Slots[s].Count, Slots[s].BankIndex);
            return true;
        }
        for (int s = 0; s < slots; s++)
        {
            uint8_t *list = List + Slots[s].First;
            // Shuffles the slot's candidates in place, so that taking the first combination that
            // fits, in the fixed order below, is still a random choice.
            for (int j = Slots[s].Count; j >= 2; j--)
            {
                const int other = SPCH_random(j, -1);
                const uint8_t swap = list[j - 1];
                list[j - 1] = list[other];
                list[other] = swap;
            }
            Choice[s] = 0;
        }
        // Counts through the combinations like an odometer, last slot fastest: counts 2 and 3 give
        // (0,0), (0,1), (0,2), (1,0) and so on. When the first slot runs over, s reaches -1 and
        // all have been tried; the limit caps the work for long lists.
        for (int tried = 0; tried < SPCH_MAX_COMBINATIONS; tried++)
        {
            if (LinksHold()) return true;
            int s = slots - 1;
            while (s >= 0 && ++Choice[s] == Slots[s].Count) Choice[s--] = 0;
            if (s < 0) return false;
        }
        return false;
    }

    bool Try()
    {
        if (!Alternative.Usable()) return false;
        Used = 0;
        std::memset(LinkSet, 0, sizeof(LinkSet));
        std::memset(Slots, 0, sizeof(Slots));
        int done = 0;
        // Several passes are needed because a slot may match a link that a later slot writes. If
        // slot 0 matches what slot 1 writes, the first pass collects slot 1 and the second slot 0.
        // One slot without candidates fails the whole alternative.
        for (int pass = 0; pass < SPCH_MAX_PASSES && done < Alternative.SlotCount; pass++)
        {
            const int before = done;
            for (int s = 0; s < Alternative.SlotCount; s++)
            {
                if (Slots[s].Done || !InputsSet(s)) continue;
                if (!Collect(s)) return false;
                done++;
            }
            if (done == before) return false;  // links that never resolve
        }
        return done == Alternative.SlotCount && Choose();
    }
};

} // namespace

// Returns 1 with the channel's sentence ready, 0 when nothing could be built and -1 when the event
// has no alternatives. StartChannel drops the row for both failures.
int SpchBuildSentence(const SpchRequestCopy *request, int channel)
{
    int table = -1;
    const uint8_t *record = SpchFindEvent(request->EventWord, &table);
    if (record == nullptr || channel < 0 || channel >= SPCH_CHANNELS) return 0;
    SpchEvent event;
    SpchReadEvent(gSpch.Tables[table].Table, gSpch.Tables[table].Size, request->EventWord & 0xFFFF, &event);
    if (event.AlternativeCount == 0) return -1;
    SpchChannel &target = gSpch.Channels[channel];
    // RepeatMax 0 means no limit. With 2, a third play in a row is refused, and stays refused
    // until another event plays on the channel or SPCH_stopall resets the context.
    if (event.Number == (uint16_t)target.Context.LastEvent && event.RepeatMax != 0 &&
        target.Context.Repeats >= event.RepeatMax)
        return 0;
    const uint8_t byte9 = (uint8_t)(request->EventWord >> 16);

    // Condition 0 is the top bit. Answers 1 and 0 to the first two conditions give known
    // 0xC0000000 and values 0x80000000. A negative answer leaves the condition unknown, and
    // without a query function all are unknown.
    uint32_t known = 0, values = 0;
    if (gSpch.Query != nullptr)
        for (int i = 0; i < event.ConditionCount; i++)
        {
            const uint8_t *condition = event.Conditions + 3 * i;
            const int32_t answer = gSpch.Query(request->EventWord, condition[0], request->Argument(condition[1]), byte9);
            if (answer < 0) continue;
            known |= 1u << (31 - i);
            if (answer == 1) values |= 1u << (31 - i);
        }

    // The order of trying: drawn by weight without replacement, then the
    // alternatives of weight 0 in their order.
    int order[256];
    int count = 0;
    uint32_t remaining = 0;
    bool taken[256] = {};
    SpchAlternative alternatives[256];
    for (int a = 0; a < event.AlternativeCount; a++)
    {
        SpchReadAlternative(event, a, &alternatives[a]);
        remaining += alternatives[a].Weight;
    }
    while (remaining > 0)
    {
        // Walks the untaken weights until the draw falls inside one. With weights 48 and 16, a
        // draw of 50 leaves 2 after the first and picks the second. Because the draw is below
        // remaining, each turn takes one alternative and the loop ends.
        uint32_t r = (uint32_t)SPCH_random((int32_t)remaining, -1);
        for (int a = 0; a < event.AlternativeCount; a++)
        {
            if (taken[a] || alternatives[a].Weight == 0) continue;
            if (r < alternatives[a].Weight)
            {
                taken[a] = true;
                order[count++] = a;
                remaining -= alternatives[a].Weight;
                break;
            }
            r -= alternatives[a].Weight;
        }
    }
    for (int a = 0; a < event.AlternativeCount; a++)
        if (!taken[a]) order[count++] = a;

    // Condenses the arguments into one bit each: argument i + 1 sets bit i if it is nonzero under
    // code 1, or not -1 under code 2. Codes 0x9 with arguments 5 and -1 give key 1.
    uint32_t argumentKey = 0;
    if (event.Flags & SPCH_EVENT_ARGUMENT_KEYS)
    {
        const uint32_t codes = SpchU32(event.Keys);
        for (int i = 0; i < 16; i++)
        {
            const uint32_t code = codes >> (2 * i) & 3;
            const int32_t argument = request->Argument(i + 1);
            if ((code == 1 && argument != 0) || (code == 2 && argument != -1)) argumentKey |= 1u << i;
        }
    }

    Builder builder;
    builder.Request = request;
    builder.Table = gSpch.Tables[table].Table;
    builder.Event = &event;
    for (int i = 0; i < count; i++)
    {
        const int a = order[i];
        const SpchAlternative &alternative = alternatives[a];
        // The draw is 0 to 99, so 100 always passes and 0 never does. An alternative skipped here
        // is not tried again for this request.
        if (SPCH_random(100, -1) >= alternative.Probability) continue;
        // Only conditions that the alternative cares about and that were answered can disqualify
        // it; an unknown one counts as met.
        bool qualifies = ((event.Required(a) ^ values) & event.Care(a) & known) == 0;
        for (int m = 0; m < event.ArgumentMaskCount && qualifies; m++)
        {
            const uint32_t mask = alternative.Usable() ? alternative.ArgumentMask(m) : 0;
            // A zero mask asks for nothing; otherwise the argument named by the second byte of the
            // record must share at least one bit with it.
            qualifies = mask == 0 || (mask & (uint32_t)request->Argument(event.ArgumentMasks[3 * m + 1])) != 0;
        }
        // The key must match exactly, so an argument bit that is set but not expected disqualifies
        // as well.
        if (qualifies && (event.Flags & SPCH_EVENT_ARGUMENT_KEYS)) qualifies = SpchU16(event.Keys + 4 + 2 * a) == argumentKey;
        if (!qualifies) continue;
        builder.Alternative = alternative;
        // The channel's sentence is not touched until an alternative has succeeded; a failure just
        // moves on to the next in the order.
        if (!builder.Try()) continue;

        SpchSentence &sentence = target.Sentence;
        std::memset(&sentence, 0, sizeof(sentence));
        sentence.Event = record;
        sentence.Table = table;
        sentence.Alternative = alternative.At;
        sentence.AlternativeIndex = a;
        // Copied by value because StartChannel frees the row's request as soon as this function
        // reports success.
        sentence.Request = *request;
        sentence.SlotCount = alternative.SlotCount;
        for (int s = 0; s < alternative.SlotCount; s++)
        {
            const SlotWork &work = builder.Slots[s];
            SpchSentenceSlot &slot = sentence.Slots[s];
            // The handle is kept beside the index so that PlaySentence can look the bank up again
            // at play time.
            slot.BankHandle = gSpch.Banks[work.BankIndex].Handle;
            slot.BankIndex = (int16_t)work.BankIndex;
            slot.Copy = work.Copy;
            slot.Variant = builder.List[work.First + builder.Choice[s]];
            slot.Slot = alternative.Slot(s);
            for (int e = 0; e < slot.Slot[4]; e++)
            {
                const uint8_t *entry = builder.Entry(s, e);
                // Table variables are written only for the alternative that won, so failed tries
                // leave no trace. If two entries write the same variable, the later one stays.
                if (entry[4] == SPCH_SOURCE_WRITE && !(entry[6] & 0x80)) builder.Variables()[entry[6]] = builder.FeatureOf(s, e);
            }
        }
        sentence.Ready = true;
        return 1;
    }
    return 0;
}
