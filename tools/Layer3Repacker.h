// Turns standard MPEG audio Layer III frames into the sound banks' granule
// packets: per granule a tag byte, a one-byte header, the granule bit, that
// granule's side information and its main data, padded to a byte. Only
// frames coded without the bit reservoir (every main_data_begin 0, as
// `lame --nores` writes them) can be repacked; an "Xing"/"Info" tag frame is
// left out.
#pragma once

#include <cstdint>
#include <vector>

struct Layer3RepackInfo
{
    int Frames = 0;           // audio frames repacked
    int Packets = 0;
    int Channels = 0;
    int SampleRate = 0;
    int GranulesPerFrame = 0; // 2 for MPEG-1, 1 for MPEG-2 and 2.5
    uint8_t Header = 0;       // the packets' header byte (of the first frame)
};

// false (with out emptied) when the data holds a frame that uses the bit
// reservoir, a layer other than III, a free or bad bit rate, or a cut frame.
bool RepackLayer3Frames(const uint8_t *data, int bytes, std::vector<uint8_t> *out, Layer3RepackInfo *info);
