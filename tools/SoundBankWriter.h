// Writes the sound library's data: sample banks (patches as tag streams of
// regions, with their sample data and tables) and effect presets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A tag stream: items of a tag, a length and data, values big-endian.
class TagStreamWriter
{
public:
    // An item whose value takes bytes bytes (1 to 4).
    void Value(uint8_t tag, int32_t value, int bytes = 4);
    // An item of raw data (lengths of 255 and more take the 4-byte form).
    void Data(uint8_t tag, const std::vector<uint8_t> &data);
    // An item holding the self-relative offset of a data block of the bank.
    void TableOffset(uint8_t tag, int dataBlock);
    // An item holding the offset of a data block from the bank's start.
    void BankOffset(uint8_t tag, int dataBlock);
    void Padding() { mBytes.push_back(252); }
    void EndRegion() { mBytes.push_back(254); }
    void EndPatch() { mBytes.push_back(255); }
    // Writes the length byte 255 and a 4-byte length even for a short item.
    void LongValue(uint8_t tag, int32_t value);

    struct Fixup
    {
        size_t At;          // of the 4 data bytes in the stream
        int Block;
        bool SelfRelative;
    };
    const std::vector<uint8_t> &Bytes() const { return mBytes; }
    const std::vector<Fixup> &Fixups() const { return mFixups; }

private:
    std::vector<uint8_t> mBytes;
    std::vector<Fixup> mFixups;
};

class SoundBankWriter
{
public:
    // A block of sample data or of a table, 4-byte aligned in the bank; its id.
    int AddData(const std::vector<uint8_t> &bytes);
    // A patch; its index. An empty stream makes a patch entry of 0 (no patch).
    int AddPatch(const TagStreamWriter &stream);
    std::vector<uint8_t> Build() const;

private:
    std::vector<std::vector<uint8_t>> mData;
    std::vector<TagStreamWriter> mPatches;
};

// A one-region patch playing a mono sample of the bank: key and velocity
// ranges open, root key 60, the given codec, rate, length and loop start
// (-1: one-shot).
TagStreamWriter SimpleRegion(int dataBlock, int codec, int rate, int frames, int loopStart, int priority = 50);

// Big-endian helpers of the sound data.
void PutBe32(std::vector<uint8_t> &out, uint32_t value);
void PutBe16(std::vector<uint8_t> &out, uint16_t value);

// An effect preset: units and connections per channel configuration 1 to 6.
class EffectPresetWriter
{
public:
    // A unit record of configuration (1 to 6): kind, route and the 16-bit
    // parameters at bytes 2, 4 and 6 (as the kind's record length holds).
    void AddUnit(int configuration, uint8_t kind, uint8_t route, uint16_t p2 = 0, uint16_t p4 = 0, uint16_t p6 = 0);
    void Connect(int configuration, uint32_t unit, uint32_t input, uint8_t slot);
    std::vector<uint8_t> Build() const;

private:
    std::vector<uint8_t> mUnits[6];
    std::vector<uint8_t> mConnections[6];
    uint32_t mUnitCount[6] = {};
    uint32_t mConnectionCount[6] = {};
};

// The length of a unit record of kind (0 to 9).
int EffectUnitRecordBytes(uint8_t kind);
