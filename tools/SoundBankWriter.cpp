/*
 * Builds sample banks and effect presets in memory as byte vectors. A TagStreamWriter collects a
 * patch's items; where an item must point at sample data it writes a zero placeholder and notes a
 * fixup, because block positions are unknown until the bank is laid out. SoundBankWriter::Build
 * places patches, then data blocks, and only then fills in the patch table and the fixups.
 * EffectPresetWriter gathers units and connections per configuration and joins them in its own
 * Build.
 */
#include "tools/SoundBankWriter.h"

#include <cstring>

void PutBe32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 3; i >= 0; i--)
        out.push_back((uint8_t)(v >> (8 * i)));
}

void PutBe16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back((uint8_t)(v >> 8));
    out.push_back((uint8_t)v);
}

void TagStreamWriter::Value(uint8_t tag, int32_t value, int bytes)
{
    // Clamping keeps the length byte equal to the number of bytes the loop writes. The value 300
    // in 2 bytes becomes 1, 44.
    bytes = bytes < 1 ? 1 : bytes > 4 ? 4 : bytes;
    mBytes.push_back(tag);
    mBytes.push_back((uint8_t)bytes);
    for (int i = bytes - 1; i >= 0; i--)
        mBytes.push_back((uint8_t)((uint32_t)value >> (8 * i)));
}

void TagStreamWriter::LongValue(uint8_t tag, int32_t value)
{
    mBytes.push_back(tag);
    mBytes.push_back(255);
    PutBe32(mBytes, 4);
    PutBe32(mBytes, (uint32_t)value);
}

void TagStreamWriter::Data(uint8_t tag, const std::vector<uint8_t> &data)
{
    mBytes.push_back(tag);
    // A length byte of 255 announces a 4-byte length, so 254 is the longest short form.
    if (data.size() >= 255)
    {
        mBytes.push_back(255);
        PutBe32(mBytes, (uint32_t)data.size());
    }
    else mBytes.push_back((uint8_t)data.size());
    mBytes.insert(mBytes.end(), data.begin(), data.end());
}

void TagStreamWriter::TableOffset(uint8_t tag, int dataBlock)
{
    mBytes.push_back(tag);
    mBytes.push_back(4);
    // Recorded after the tag and length but before the placeholder, so the position is that of the
    // first byte to patch.
    mFixups.push_back({mBytes.size(), dataBlock, true});
    PutBe32(mBytes, 0);
}

void TagStreamWriter::BankOffset(uint8_t tag, int dataBlock)
{
    mBytes.push_back(tag);
    mBytes.push_back(4);
    mFixups.push_back({mBytes.size(), dataBlock, false});
    PutBe32(mBytes, 0);
}

int SoundBankWriter::AddData(const std::vector<uint8_t> &bytes)
{
    mData.push_back(bytes);
    return (int)mData.size() - 1;
}

int SoundBankWriter::AddPatch(const TagStreamWriter &stream)
{
    // The stream is copied, so items added to it afterwards do not reach the bank.
    mPatches.push_back(stream);
    return (int)mPatches.size() - 1;
}

std::vector<uint8_t> SoundBankWriter::Build() const
{
    const size_t count = mPatches.size();
    // A 20-byte header, then one 4-byte table entry per patch; both are filled in at the end.
    std::vector<uint8_t> bank(20 + 4 * count, 0);
    std::vector<size_t> patchAt(count, 0);
    for (size_t i = 0; i < count; i++)
    {
        // Position 0 stays as the mark for no patch; real patches start beyond the table.
        if (mPatches[i].Bytes().empty()) continue;
        while (bank.size() % 4)
            bank.push_back(0);
        patchAt[i] = bank.size();
        bank.insert(bank.end(), 4, 0); // the 4 bytes the library skips
        bank.insert(bank.end(), mPatches[i].Bytes().begin(), mPatches[i].Bytes().end());
    }
    std::vector<size_t> dataAt(mData.size());
    for (size_t d = 0; d < mData.size(); d++)
    {
        while (bank.size() % 4)
            bank.push_back(0);
        dataAt[d] = bank.size();
        bank.insert(bank.end(), mData[d].begin(), mData[d].end());
    }
    auto le32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            bank[at + i] = (uint8_t)(v >> (8 * i));
    };
    auto be32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            bank[at + i] = (uint8_t)(v >> (24 - 8 * i));
    };
    for (size_t i = 0; i < count; i++)
    {
        const size_t entry = 20 + 4 * i;
        // Relative to the entry itself, not the bank: a single patch at 24 with its entry at 20
        // stores 4.
        le32(entry, patchAt[i] == 0 ? 0 : (uint32_t)(patchAt[i] - entry));
        for (const TagStreamWriter::Fixup &f : mPatches[i].Fixups())
        {
            // Fixup positions count from the stream's start, which lies behind the 4 skipped
            // bytes.
            const size_t at = patchAt[i] + 4 + f.At;
            // An id that names no added block resolves to target 0.
            const size_t target = f.Block >= 0 && (size_t)f.Block < dataAt.size() ? dataAt[(size_t)f.Block] : 0;
            be32(at, f.SelfRelative ? (uint32_t)(target - at) : (uint32_t)target);
        }
    }
    bank[6] = (uint8_t)count;
    bank[7] = (uint8_t)(count >> 8);
    // The two halves add up to the bank size even when it is odd: 101 gives 50 and 51.
    le32(8, (uint32_t)bank.size() / 2);
    le32(12, (uint32_t)(bank.size() - bank.size() / 2));
    return bank;
}

TagStreamWriter SimpleRegion(int dataBlock, int codec, int rate, int frames, int loopStart, int priority)
{
    TagStreamWriter t;
    t.Value(6, priority, 1);
    t.Value(130, 1, 1);
    t.Value(132, rate, 2);
    t.Value(133, frames, 4);
    t.Value(160, codec, 1);
    // A negative loop start leaves out both loop items.
    if (loopStart >= 0)
    {
        t.Value(134, loopStart, 4);
        t.Value(135, 1, 1);
    }
    t.BankOffset(136, dataBlock);
    t.EndRegion();
    return t;
}

int EffectUnitRecordBytes(uint8_t kind)
{
    static const int kBytes[10] = {4, 8, 4, 4, 8, 8, 4, 8, 4, 4};
    return kind < 10 ? kBytes[kind] : 4;
}

void EffectPresetWriter::AddUnit(int configuration, uint8_t kind, uint8_t route, uint16_t p2, uint16_t p4, uint16_t p6)
{
    // Configurations count from 1 and the arrays from 0; the caller must pass 1 to 6.
    const int c = configuration - 1;
    std::vector<uint8_t> &u = mUnits[c];
    const size_t start = u.size();
    u.push_back(kind);
    u.push_back(route);
    PutBe16(u, p2);
    // For kinds with 4-byte records p4 and p6 are dropped.
    if (EffectUnitRecordBytes(kind) == 8)
    {
        PutBe16(u, p4);
        PutBe16(u, p6);
    }
    (void)start;
    mUnitCount[c]++;
}

void EffectPresetWriter::Connect(int configuration, uint32_t unit, uint32_t input, uint8_t slot)
{
    const int c = configuration - 1;
    PutBe32(mConnections[c], unit);
    PutBe32(mConnections[c], input);
    mConnections[c].push_back(slot);
    // Three zero bytes round the connection up to 12 bytes.
    mConnections[c].insert(mConnections[c].end(), 3, 0);
    mConnectionCount[c]++;
}

std::vector<uint8_t> EffectPresetWriter::Build() const
{
    // The counts come before the records, which start at byte 56: 8 zero bytes and twelve 4-byte
    // counts.
    std::vector<uint8_t> out(8, 0);
    for (int c = 0; c < 6; c++)
        PutBe32(out, mUnitCount[c]);
    for (int c = 0; c < 6; c++)
        PutBe32(out, mConnectionCount[c]);
    for (int c = 0; c < 6; c++)
        out.insert(out.end(), mUnits[c].begin(), mUnits[c].end());
    for (int c = 0; c < 6; c++)
        out.insert(out.end(), mConnections[c].begin(), mConnections[c].end());
    return out;
}
