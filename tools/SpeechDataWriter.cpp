/*
 * Serialises speech banks and event tables from plain descriptions into a ByteWriter. Lists
 * shorter than the declared counts are filled with defaults, so a caller need only give what
 * matters to it. WriteSpeechTable reserves zeroed offset fields, writes the events with their
 * alternatives and slots, and patches each offset once the position of its target is known. Those
 * offsets count 4-byte units, which is why the data they point at must start aligned. The named
 * calls come last, as event numbers followed by an interface table.
 */
#include "tools/SpeechDataWriter.h"

#include "tools/InterfaceTableWriter.h"

ByteWriter WriteSpeechBank(const SpeechBankDesc &desc)
{
    ByteWriter w;
    const size_t v = desc.Starts.size();
    const int n = desc.FeatureCount;
    w.WriteU16(desc.Id);
    w.WriteU16(desc.SubId);
    // Bit 7 tells that group data follows and the low 7 bits hold the feature count: 3 features
    // with groups give 0x83.
    w.WriteU8((uint8_t)((desc.Groups > 0 ? 0x80 : 0) | (n & 0x7F)));
    w.WriteU8((uint8_t)v);
    w.WriteU8(desc.HistorySize);
    w.WriteU8(desc.Unit);
    w.WriteU16(desc.End);
    w.WriteU16(desc.ArgumentLimit);
    for (size_t k = 0; k < v; k++)
    {
        // Split by hand to put the high byte first.
        w.WriteU8((uint8_t)(desc.Starts[k] >> 8));
        w.WriteU8((uint8_t)desc.Starts[k]);
        for (int j = 0; j < n; j++) w.WriteU8(k < desc.Features.size() && (size_t)j < desc.Features[k].size() ? desc.Features[k][j] : 0);
    }
    w.AlignTo(4);
    for (int j = 0; j < n; j++) w.WriteU32((size_t)j < desc.Masks.size() ? desc.Masks[j] : 0xFFFFFFFFu);
    if (desc.Groups > 0)
    {
        w.WriteU8((uint8_t)desc.Groups);
        // One bit per variant, rounded up to whole bytes: 9 variants take 2.
        w.WriteFill(0, (v + 7) / 8);
    }
    // With a size of 4, three played variants give next position 3, and four wrap to 0.
    if (desc.HistorySize > 0)
    {
        // Oldest first from the next position 0: the ring is full when the
        // list is.
        w.WriteU8((uint8_t)(desc.History.size() % desc.HistorySize));
        // Places not yet used hold 255; history entries beyond the size are left out.
        for (size_t i = 0; i < desc.HistorySize; i++) w.WriteU8(i < desc.History.size() ? desc.History[i] : 255);
    }
    if (desc.ArgumentLimit != 0xFFFF)
    {
        const size_t bits = (size_t)desc.ArgumentLimit * v;
        std::vector<uint8_t> presence((bits + 7) / 8, 0);
        // Bits run copy by copy, lowest bit first: with 9 variants, copy 1 of variant 0 is bit 9,
        // so bit 1 of byte 1. Bits past the end of Present count as present.
        for (size_t b = 0; b < bits; b++)
            if (b >= desc.Present.size() || desc.Present[b]) presence[b / 8] |= (uint8_t)(1 << (b % 8));
        w.WriteBytes(presence.data(), presence.size());
    }
    return w;
}

static void WriteMaskBytes(ByteWriter &w, uint32_t word, int bytes)
{
    // Takes the word's top byte first, so condition 0, at bit 31, lands in bit 7 of the first
    // byte.
    for (int i = 0; i < bytes; i++) w.WriteU8((uint8_t)(word >> (24 - 8 * i)));
}

ByteWriter WriteSpeechTable(const SpeechTableDesc &desc)
{
    ByteWriter w;
    w.WriteU8(3);
    w.WriteU8(17);
    w.WriteU16(0);
    w.WriteU32(0);  // named call entries, patched
    w.WriteU8(desc.Byte8);
    w.WriteU8(desc.Byte9);
    w.WriteFill(0, 6);
    w.WriteU16((uint16_t)desc.Events.size());
    w.WriteU16(desc.VariableCount);
    w.WriteFill(0, 4);
    const size_t eventOffsets = w.Size();
    w.WriteFill(0, 2 * desc.Events.size());
    w.AlignTo(4);
    w.WriteFill(255, desc.VariableCount);
    w.AlignTo(4);
    for (size_t i = 0; i < desc.Events.size(); i++)
    {
        const SpeechEventDesc &event = desc.Events[i];
        const size_t at = w.Size();
        // An event at byte 64 is stored as 16. The padding before the loop and inside each event
        // keeps this division exact.
        w.PatchU16(eventOffsets + 2 * i, (uint16_t)(at / 4));
        w.WriteU16((uint16_t)i);
        w.WriteU16(event.Lifetime);
        w.WriteU16(event.Priority);
        w.WriteU8((uint8_t)event.Alternatives.size());
        w.WriteU8((uint8_t)event.Conditions.size());
        // The mask count goes in the high four bits and the repeat limit in the low four: 2 masks
        // and a limit of 3 give 0x23.
        w.WriteU8((uint8_t)(event.ArgumentMaskArguments.size() << 4 | (event.RepeatMax & 15)));
        w.WriteU8(event.Probability);
        w.WriteU8(event.Flags);
        w.WriteU8(event.ArgumentCount);
        const size_t alternativeOffsets = w.Size();
        w.WriteFill(0, 2 * event.Alternatives.size());
        for (const SpeechConditionDesc &condition : event.Conditions)
        {
            w.WriteU8(condition.Variable);
            w.WriteU8(condition.Argument);
            w.WriteU8(condition.Kind);
        }
        const int maskBytes = ((int)event.Conditions.size() + 7) / 8;
        for (const SpeechAlternativeDesc &alternative : event.Alternatives)
        {
            WriteMaskBytes(w, alternative.Required, maskBytes);
            WriteMaskBytes(w, alternative.Care, maskBytes);
        }
        for (uint8_t argument : event.ArgumentMaskArguments)
        {
            w.WriteU8(0);
            w.WriteU8(argument);
            w.WriteU8(0);
        }
        // The codes and the per-alternative keys exist only under this flag, so flag and data must
        // change together.
        if (event.Flags & 0x08)
        {
            w.WriteU32(event.ArgumentCodes);
            for (const SpeechAlternativeDesc &alternative : event.Alternatives) w.WriteU16(alternative.Key);
        }
        if (event.Flags & 0x10)
        {
            w.WriteU8((uint8_t)event.FollowUps.size());
            for (uint16_t number : event.FollowUps) w.WriteU16(number);
        }
        w.AlignTo(4);
        for (size_t a = 0; a < event.Alternatives.size(); a++)
        {
            const SpeechAlternativeDesc &alternative = event.Alternatives[a];
            const size_t alternativeAt = w.Size();
            // Counted from the event's start, not the table's.
            w.PatchU16(alternativeOffsets + 2 * a, (uint16_t)((alternativeAt - at) / 4));
            // The override sets the stored count and the size of the offset list. Offsets beyond
            // the given slots stay 0, and slots beyond the count are not written.
            const int slotCount = alternative.SlotCountOverride >= 0 ? alternative.SlotCountOverride : (int)alternative.Slots.size();
            w.WriteU8(alternative.Weight);
            w.WriteU8(alternative.Probability);
            // Three slots in mode 1 give 13.
            w.WriteU8((uint8_t)(slotCount << 2 | (alternative.Mode & 3)));
            w.WriteU8(alternative.LinkCount);
            w.WriteU8((uint8_t)alternative.ArgumentMasks.size());
            const size_t slotOffsets = w.Size();
            w.WriteFill(0, (size_t)slotCount);
            for (uint32_t mask : alternative.ArgumentMasks) w.WriteU32(mask);
            w.AlignTo(4);
            for (size_t s = 0; s < alternative.Slots.size() && (int)s < slotCount; s++)
            {
                const SpeechSlotDesc &slot = alternative.Slots[s];
                // Counted from the alternative's start in 4-byte units; one byte reaches at most
                // 1020 bytes ahead.
                w.PatchU8(slotOffsets + s, (uint8_t)((w.Size() - alternativeAt) / 4));
                w.WriteU16(slot.Bank);
                w.WriteU8(slot.Argument);
                w.WriteU8(slot.Kind);
                w.WriteU8((uint8_t)slot.Entries.size());
                // Brings the slot header to 8 bytes, the size of an entry, so the next slot or
                // alternative stays aligned.
                w.WriteFill(0, 3);
                for (const SpeechEntryDesc &entry : slot.Entries)
                {
                    w.WriteU32(entry.Mask);
                    w.WriteU8(entry.Source);
                    w.WriteU8(entry.Condition);
                    w.WriteU8(entry.Link);
                    w.WriteU8(0);
                }
            }
        }
    }
    if (!desc.Calls.empty())
    {
        // Unlike the event offsets, this is a plain byte offset; without calls it stays 0.
        w.PatchU32(4, (uint32_t)w.Size());
        w.WriteU16((uint16_t)desc.Calls.size());
        w.WriteU16(0);
        // Event numbers and names are both written in the order of Calls, which pairs them up.
        for (const SpeechCallDesc &call : desc.Calls) w.WriteU16(call.Event);
        w.AlignTo(4);
        InterfaceTableWriter names(desc.InterfaceId);
        for (const SpeechCallDesc &call : desc.Calls) names.AddFunction(call.Name.c_str());
        const ByteWriter interface = names.Build();
        w.WriteBytes(interface.Data(), interface.Size());
    }
    return w;
}
