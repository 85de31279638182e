// Writes joylogs: records of any channel and width (a header byte of payload
// bytes x 16 + channel, then the value least significant byte first), strings
// (a 16-bit length, one record per character), byte blocks, the start-up block
// the program reads first, and the recorded-race snapshot records.
#pragma once

#include "tools/ByteWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class JoylogWriter
{
public:
    // One record of value in (bits + 7) / 8 payload bytes (bits 0..32).
    void Record(uint32_t value, int bits, int channel);
    void String(const char *text, int channel);
    void WideString(const uint16_t *text, int channel);
    // One 8-bit record a byte.
    void Bytes(const void *data, size_t size, int channel);

    // What start-up reads: the build identification on CONFIG, the 22
    // configuration values, the marker and the clock record (32 bits each:
    // the virtual clock's step, 0 for the real clock, JOYLOG_CLOCK_UNRECORDED
    // for none), the RANDOM seed.
    void StartupBlock(const char *build, const int32_t *config, int configCount, uint32_t clock, uint32_t seed);

    // A recorded race: one REPLAY_SNAPSHOT_INFO record set (word, the two
    // image sizes) and the two images as 32-bit words on REPLAY_SNAPSHOT_DATA.
    void RaceSnapshots(uint32_t word, const std::vector<uint8_t> &first, const std::vector<uint8_t> &second);

    const std::vector<uint8_t> &Data() const { return mOut.Bytes(); }

private:
    ByteWriter mOut;
};

// A snapshot stream image: name, the stream's stamps and flags, the data size
// and the data (the layout the game decodes into a stream).
std::vector<uint8_t> BuildSnapshotImage(const char *name, int32_t createdTime, int32_t createdFrame,
                                        const std::vector<uint8_t> &data);
