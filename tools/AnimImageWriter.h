// Writes the graphics library's animation data from values: skeletons, banks of
// named clips, channels of every format, and pose tables, all in one
// relocatable image (ElfImageWriter) whose pointer fields are relocations, as
// the loader and the animation code read them. Channel data goes into one data
// section; a channel is named by its handle (its offset there) when it becomes
// a group's child or a bank's clip.
#pragma once

#include "tools/ElfImageWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// One bone of a skeleton.
struct SkeletonBoneDesc
{
    float Scale[3];
    int32_t Parent; // -1 for a root
    float Rotation[4];
    float Translation[3];
    int32_t Mirror; // the bone itself when it mirrors onto itself
    float XFactor;
    float InverseBind[16];
};

// One clip of a bank: a name and the handle of its top channel.
struct AnimClipDesc
{
    std::string Name;
    int Channel;
};

class AnimImageWriter
{
public:
    AnimImageWriter();

    // A "Skeleton" symbol; the x-factor table is written when withXFactors is set.
    void AddSkeleton(const char *name, const std::vector<SkeletonBoneDesc> &bones, bool withXFactors);
    // An "AnimationBank" symbol; the clips are sorted by name (unsigned bytes)
    // unless keepOrder is set.
    void AddBank(const char *name, std::vector<AnimClipDesc> clips, bool keepOrder = false);

    // Raw channel (type 0): per bone its step codes (RawStepCode), per frame
    // the floats of every step in order. The interpolation list repeats the
    // decode list unless one is given.
    int AddRawChannel(const std::vector<std::vector<uint32_t>> &boneSteps, const std::vector<std::vector<float>> &frames,
                      uint16_t kind = 0, const std::vector<std::vector<uint32_t>> *lerpSteps = nullptr);
    // Sampled channel (type 2): pose float indices and one value per index per frame.
    int AddSampledChannel(const std::vector<uint16_t> &outputs, const std::vector<std::vector<float>> &frames,
                          uint16_t kind = 0);
    // Channel group (type 15) of channels written before; a rate above 0 writes
    // an attribute table holding it under key 1.
    int AddGroup(const std::vector<int> &children, uint16_t length, uint8_t rate = 0, uint16_t kind = 0);

    // Building blocks for formats and for damaged data: bytes appended to the
    // data section at a 4-byte boundary after reserveBefore zero bytes (the
    // room of an in-place object); returns their offset.
    int AddBytes(const void *bytes, size_t size, uint32_t reserveBefore = 0);
    // The 32-bit word at fieldOffset of the data section becomes a pointer to
    // targetOffset (a relocation; the word must already be written).
    void AddDataPointer(int fieldOffset, int targetOffset);
    ByteWriter &Data();
    ElfImageWriter &Elf() { return mElf; }

    std::vector<uint8_t> Build() const;

private:
    ElfImageWriter mElf;
    int mData;
    int mBase; // symbol at the start of the data section
};
