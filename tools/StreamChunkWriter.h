// Writes stream data for the stream reader: blocks of an 8-byte header {tag,
// size with the header} and a payload, and the sound library's streams made
// of them: "SCHl" header chunks (a sample header), "SCDl" data chunks (a
// length, one offset per channel, the channels' data) and the "SCEl" end chunk.
#pragma once

#include <cstdint>
#include <vector>

// The four characters as the 32-bit tag the reader compares (first byte lowest).
uint32_t StreamTag(const char *fourCharacters);

class StreamChunkWriter
{
public:
    // Any block; the payload follows the header unchanged.
    void Block(uint32_t tag, const std::vector<uint8_t> &payload);
    // A block whose size word is written as given (for refusal tests).
    void RawBlock(uint32_t tag, uint32_t sizeWord, const std::vector<uint8_t> &payload);
    // "SCHl": the sample header "PT\0\0" then tags for channels, rate and
    // codec (and big-endian data words when bigEndian), ended by 0xFE.
    void Header(int channels, int rate, int codec, bool bigEndian = false);
    // "SCDl": length (the frames the block holds) and the channels' data
    // behind the offsets, little-endian unless the header said otherwise.
    void Data(int32_t length, const std::vector<std::vector<uint8_t>> &channels, bool bigEndian = false);
    void End();

    const std::vector<uint8_t> &Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};
