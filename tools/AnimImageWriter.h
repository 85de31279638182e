// Writes the graphics library's animation data from values: skeletons, banks of
// named clips, channels of every format, and pose tables, all in one
// relocatable image (ElfImageWriter) whose pointer fields are relocations, as
// the loader and the animation code read them. Channel data goes into one data
// section; a channel is named by its handle (its offset there) when it becomes
// a group's child or a bank's clip.
#pragma once

#include "tools/ElfImageWriter.h"

#include <array>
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

// Delta-block channel (type 21, or 20 with three floats an output). Keys hold
// every component of every output (x, y, z of output 0, then of output 1 ...);
// bases, ranges and the difference codes are chosen to fit the values.
struct BlockDeltaDesc
{
    std::vector<uint16_t> Outputs;
    std::vector<std::vector<float>> Keys;
    std::vector<uint16_t> KeyFrames; // frames of keys 1 ..; empty: key k at frame k
    uint8_t Shift = 2;
    std::vector<uint16_t> ConstantOutputs;
    std::vector<float> ConstantValues; // width floats each
};

// Compressed rotation channel (type 17, 18 or 19). For 17 and 18 each key
// holds a quaternion per bone; for 19 the free angle (radians) in [0].
struct AxisAngleBoneDesc
{
    uint16_t Axis; // 0, 1, 2: x, y, z
    float Angle1;  // radians
    float Angle2;
};
struct RotationBlockDesc
{
    uint16_t Type = 17;
    std::vector<uint8_t> Bones;
    std::vector<std::vector<std::array<float, 4>>> Keys;
    std::vector<uint16_t> KeyFrames;
    uint8_t Shift = 2;
    std::vector<uint8_t> ConstantBones; // types 17 and 18
    std::vector<std::array<float, 4>> ConstantRotations;
    std::vector<AxisAngleBoneDesc> AxisBones; // type 19, one per bone
};

// Difference-stream channel (types 10 to 13): keys of every component.
struct DeltaStreamDesc
{
    uint16_t Type = 10;
    std::vector<uint16_t> Outputs; // types 10 and 12: one per component; 11 and 13: one per four
    std::vector<std::vector<float>> Keys;
    std::vector<uint16_t> KeyFrames; // types 12 and 13: frames of keys 1 ..
    uint8_t Width = 8;               // 4, 8 or 16 bits a difference
};

// Byte-angle channel (type 14): a sample every Step frames.
struct ByteAngleDesc
{
    uint16_t FrameCount;
    uint8_t Step = 1; // 1, 2, 4 or 8
    bool Loop = false;
    uint8_t Skip = 2;
    std::vector<float> Degrees;
};

struct EventDesc
{
    uint32_t Handler;
    float Time;
    uint32_t Payload[2];
};

struct PackedEventKindDesc
{
    uint32_t Handler;
    uint16_t Word;
    std::vector<uint8_t> Widths; // bits of each field
    std::vector<int32_t> Biases;
};

struct PackedEventDesc
{
    uint16_t Kind;
    float Time;
    std::vector<int32_t> Values; // one per field of the kind
};

struct StateKeyDesc
{
    float Time;
    std::vector<uint32_t> Values; // one per field that reads
};

// In-place channels (types 23, 22, 25) and pose tables.
struct InPlaceShortDesc
{
    std::vector<uint16_t> Outputs;
    std::vector<std::array<float, 3>> Scales;                 // per output
    std::vector<std::vector<std::array<float, 3>>> Keys;      // per key, per output
    std::vector<uint16_t> KeyFrames;
    std::vector<uint16_t> ConstantOutputs;
    std::vector<std::array<float, 3>> ConstantValues;
    uint8_t Rate = 0;
};

struct InPlaceVectorDesc
{
    std::vector<uint8_t> Bones;
    std::vector<std::vector<std::array<float, 4>>> Keys; // per key, per bone
    std::vector<uint16_t> KeyFrames;
    std::vector<uint8_t> ConstantBones;
    std::vector<std::array<float, 4>> ConstantRotations;
    int Nested = -1; // the handle of a type-23 channel
    uint8_t Rate = 0;
};

struct KeyedPoseDesc
{
    std::vector<uint16_t> KeyFrames; // every key's, key 0 included
    std::vector<uint8_t> Poses;      // the pose of each key
    uint16_t PoseSet = 0;
};

struct PoseSetDesc
{
    std::vector<uint16_t> RotationOutputs;
    std::vector<uint16_t> VectorOutputs;
    std::vector<std::vector<float>> Poses; // each: 4 floats per rotation, then 3 per vector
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

    int AddBlockDeltaChannel(const BlockDeltaDesc &desc, bool vector3);
    int AddRotationBlockChannel(const RotationBlockDesc &desc);
    int AddDeltaStreamChannel(const DeltaStreamDesc &desc);
    int AddByteAngleChannel(const ByteAngleDesc &desc);
    int AddEventChannel(const std::vector<EventDesc> &events);
    int AddPackedEventChannel(const std::vector<PackedEventKindDesc> &kinds, const std::vector<PackedEventDesc> &events);
    // State channel (type 16): field descriptors (ZJGL::StateField) and keys.
    int AddStateChannel(uint16_t length, const std::vector<uint16_t> &fields, const std::vector<StateKeyDesc> &keys);
    int AddInPlaceShortChannel(const InPlaceShortDesc &desc);
    int AddInPlaceVectorChannel(const InPlaceVectorDesc &desc);
    int AddKeyedPoseChannel(const KeyedPoseDesc &desc);
    // A "PoseTable" symbol of pose sets.
    void AddPoseTable(const char *name, const std::vector<PoseSetDesc> &sets);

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
    int AddAttributes(uint8_t rate);
    int AddKeyFrames(const std::vector<uint16_t> &frames);

    ElfImageWriter mElf;
    int mData;
    int mBase; // symbol at the start of the data section
};
