/*
 * Lays out the music data block in one pass: header, nodes, events, remap lists, part table,
 * segments, tempo entries and fades. Offset tables are reserved as zeros and patched once the
 * position of their target is known. These offsets count 4-byte words from the start of the block,
 * so whatever they point at must begin on a word boundary. The bank writer is separate and reports
 * plain byte positions.
 */
#include "tools/MusicDataWriter.h"

ByteWriter WriteMusicData(const MusicDataDesc &desc)
{
    ByteWriter w;
    const size_t parts = desc.Tempo.size();
    const size_t remaps = desc.Remaps.size();
    w.WriteU32(0x50464478);
    w.WriteU32(4);
    w.WriteU32(0);
    w.WriteU8(desc.Id);
    w.WriteU8((uint8_t)parts);
    w.WriteU8(0);
    w.WriteU8((uint8_t)desc.Events.size());
    w.WriteU8((uint8_t)(remaps + 1));  // the part table's place in the offset table
    w.WriteU8(0);
    w.WriteU16((uint16_t)desc.Nodes.size());
    w.WriteFill(0, 12);
    const size_t nodeOffsets = w.Size();
    w.WriteFill(0, 2 * desc.Nodes.size());
    w.AlignTo(4);
    for (size_t n = 0; n < desc.Nodes.size(); n++)
    {
        const MusicNodeDesc &node = desc.Nodes[n];
        // With three nodes, the 32-byte header and 6 bytes of offsets are padded to 40, so the
        // first node is stored as 10. Sixteen bits of words limit node starts to below byte
        // 262144.
        w.PatchU16(nodeOffsets + 2 * n, (uint16_t)(w.Size() / 4));
        // The cast to 16 bits keeps a negative kind out of the fields above it: kind -1, part 2,
        // beat 5, count 3 gives 0x30A2FFFF.
        w.WriteU32((uint32_t)(uint16_t)node.Kind | (uint32_t)(node.Part & 31) << 16 | (uint32_t)(node.Beat & 63) << 21 |
                   (uint32_t)(node.Count & 15) << 28);
        w.WriteU32((uint32_t)node.Remap | (node.Loop ? 1u << 8 : 0) | (node.Random ? 1u << 9 : 0) |
                   (uint32_t)(node.Branches.size() & 31) << 12 | (uint32_t)(node.BeatsPerBar & 15) << 20 |
                   (uint32_t)(node.Bars & 15) << 24);
        w.WriteU32((uint32_t)node.Event | (uint32_t)(node.Sync & 3) << 8 | (uint32_t)(node.Fade & 31) << 10 |
                   (uint32_t)(node.Segment & 0xFFF) << 20);
        w.WriteU32(0);
        // A branch takes 4 bytes, which keeps the next node aligned without padding. The count
        // field above has 5 bits, so a node can have at most 31 branches.
        for (const MusicBranchDesc &branch : node.Branches)
        {
            w.WriteU8((uint8_t)branch.Low);
            w.WriteU8((uint8_t)branch.High);
            w.WriteI16(branch.Target);
        }
    }
    const size_t eventOffsets = w.Size();
    w.WriteFill(0, 2 * desc.Events.size());
    w.AlignTo(4);
    for (size_t e = 0; e < desc.Events.size(); e++)
    {
        const MusicEventDesc &event = desc.Events[e];
        w.PatchU16(eventOffsets + 2 * e, (uint16_t)(w.Size() / 4));
        w.WriteU32(0);
        w.WriteU32(event.TimeOut);
        w.WriteU32(0);
        // The action count has 6 bits, so an event can hold at most 63 actions.
        w.WriteU32((uint32_t)e | (uint32_t)(event.Actions.size() & 63) << 16 | (event.Disabled ? 1u << 29 : 0));
        for (const MusicActionDesc &action : event.Actions)
        {
            w.WriteU32(action.Mask);
            w.WriteU32(action.Limit);
            w.WriteU32((uint32_t)action.Code << 8 | (uint32_t)(action.ConditionKind & 15) << 16 | (uint32_t)(action.Block & 3) << 20 |
                       (action.Invert ? 1u << 22 : 0) | (uint32_t)(action.Comparison & 7) << 23);
            w.WriteU32(action.Parameter);
        }
    }
    // The offset table: the remap lists' bounds, then the part table.
    const size_t offsets = w.Size();
    // List b runs from entry b to entry b + 1. Two lists therefore need four entries: two starts,
    // the end of the last list, and the part table, which begins at that same end.
    w.WriteFill(0, 4 * (remaps + 2));
    for (size_t b = 0; b < remaps; b++)
    {
        w.PatchU32(offsets + 4 * b, (uint32_t)(w.Size() / 4));
        for (uint32_t entry : desc.Remaps[b]) w.WriteU32(entry);
    }
    w.PatchU32(offsets + 4 * remaps, (uint32_t)(w.Size() / 4));
    w.PatchU32(offsets + 4 * (remaps + 1), (uint32_t)(w.Size() / 4));
    const size_t partTable = w.Size();
    // The extra entry closes the last part's tempo list and is also where the fades start.
    w.WriteFill(0, 4 * (parts + 1));
    // The segment table has no offset of its own; it is found directly behind the part table's
    // parts + 1 words.
    for (const MusicSegmentDesc &segment : desc.Segments)
    {
        w.WriteU32(segment.BankPosition);
        w.WriteU32(segment.LengthMs);
    }
    for (size_t p = 0; p < parts; p++)
    {
        w.PatchU32(partTable + 4 * p, (uint32_t)(w.Size() / 4));
        for (uint32_t word : desc.Tempo[p]) w.WriteU32(word);
    }
    w.PatchU32(partTable + 4 * parts, (uint32_t)(w.Size() / 4));
    for (uint32_t fade : desc.Fades) w.WriteU32(fade);
    return w;
}

// Positions must not be null, and its old content is discarded. Segments are not padded: sizes 10
// and 6 give positions 0 and 10.
ByteWriter WriteMusicBank(const std::vector<std::vector<uint8_t>> &segments, std::vector<uint32_t> *positions)
{
    ByteWriter w;
    positions->clear();
    for (const std::vector<uint8_t> &segment : segments)
    {
        positions->push_back((uint32_t)w.Size());
        w.WriteBytes(segment.data(), segment.size());
    }
    return w;
}

std::string MusicBankFileName(const std::string &partName, int bank)
{
    // "song.abc" with bank 2 becomes "song2.mus"; a name of four characters or fewer leaves just
    // "2.mus".
    const size_t keep = partName.size() > 4 ? partName.size() - 4 : 0;
    return partName.substr(0, keep) + std::to_string(bank) + ".mus";
}
