/*
 * Builds an object file whose single data section holds skeletons, animation channels, banks and
 * pose tables in the layout the animation code reads. The channel methods put a record together in
 * a local writer, append it through AddBytes and return its offset in the section. Pointer fields
 * are first written as zero and then registered through AddDataPointer, and one left alone stays
 * zero. Groups, banks and nested channels take offsets returned earlier, so what they refer to
 * must be added before them. Skeletons, banks and pose tables also get a named symbol, and Build
 * gives the finished image.
 */
#include "tools/AnimImageWriter.h"

#include "gfxlib/animation/AnimChannel.h"
#include "gfxlib/animation/AnimationBank.h"
#include "gfxlib/animation/BlockDeltaChannel.h"
#include "gfxlib/animation/ByteAngleChannel.h"
#include "gfxlib/animation/ChannelGroup.h"
#include "gfxlib/animation/DeltaStreamChannels.h"
#include "gfxlib/animation/EventChannels.h"
#include "gfxlib/animation/InPlaceChannels.h"
#include "gfxlib/animation/RawChannel.h"
#include "gfxlib/animation/RotationBlockChannels.h"
#include "gfxlib/animation/Skeleton.h"
#include "gfxlib/animation/StateChannel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace ZJGL;

AnimImageWriter::AnimImageWriter()
{
    mData = mElf.AddDataSection(".data");
    // The pointers in the data are expressed as this section symbol plus an offset, so it has to
    // exist before the first AddDataPointer.
    mBase = mElf.AddSymbol("anim.data", mData, 0, ELF_STT_SECTION);
}

ByteWriter &AnimImageWriter::Data()
{
    return mElf.Bytes(mData);
}

// Returns the offset of the bytes themselves, behind the reserved zeros. With 10 bytes in the
// section and a reserve of 8, the section is padded to 12 and the data starts at 20. The data is
// 4-byte aligned only when the reserve is a multiple of 4.
int AnimImageWriter::AddBytes(const void *bytes, size_t size, uint32_t reserveBefore)
{
    ByteWriter &d = Data();
    d.AlignTo(4);
    d.WriteFill(0, reserveBefore);
    const int at = (int)d.Size();
    d.WriteBytes(bytes, size);
    return at;
}

// Both arguments are offsets in the data section. The callers have already written the field as a
// zero word, and this adds the reference that fills it.
void AnimImageWriter::AddDataPointer(int fieldOffset, int targetOffset)
{
    mElf.AddPointer(mData, (uint32_t)fieldOffset, mBase, (uint32_t)targetOffset);
}

std::vector<uint8_t> AnimImageWriter::Build() const
{
    return mElf.Build();
}

void AnimImageWriter::AddSkeleton(const char *name, const std::vector<SkeletonBoneDesc> &bones, bool withXFactors)
{
    ByteWriter &d = Data();
    d.AlignTo(16);
    const int at = (int)d.Size();
    // The head is 16 bytes: 8 zeros, the bone count at +8 and the pointer to the X factors at +12.
    d.WriteFill(0, 8);
    d.WriteI32((int32_t)bones.size());
    d.WriteU32(0);
    for (const SkeletonBoneDesc &b : bones)
    {
        for (float v : b.Scale)
            d.WriteF32(v);
        d.WriteI32(b.Parent);
        for (float v : b.Rotation)
            d.WriteF32(v);
        for (float v : b.Translation)
            d.WriteF32(v);
        d.WriteI32(b.Mirror);
        for (float v : b.InverseBind)
            d.WriteF32(v);
    }
    // The table goes behind the bones, so its place is known only now. Without it the pointer at
    // +12 stays zero.
    if (withXFactors && !bones.empty())
    {
        const int table = (int)d.Size();
        for (const SkeletonBoneDesc &b : bones)
            d.WriteF32(b.XFactor);
        AddDataPointer(at + 12, table);
    }
    mElf.AddTypedSymbol("Skeleton", name, mData, (uint32_t)at);
}

void AnimImageWriter::AddBank(const char *name, std::vector<AnimClipDesc> clips, bool keepOrder)
{
    // The clips are passed by value, so sorting them leaves the caller's list alone. The order is
    // that of std::string, by character value, which puts capitals before small letters.
    if (!keepOrder)
        std::sort(clips.begin(), clips.end(),
                  [](const AnimClipDesc &a, const AnimClipDesc &b) { return a.Name < b.Name; });
    ByteWriter &d = Data();
    std::vector<int> names;
    // The names go in before the tables, because AddBytes appends to the same section and would
    // otherwise split a table. The extra byte is the closing zero.
    for (const AnimClipDesc &c : clips)
        names.push_back(AddBytes(c.Name.c_str(), c.Name.size() + 1));
    d.AlignTo(4);
    const int clipTable = (int)d.Size();
    // Two tables of zero words, one after the other: with 3 clips the names' table starts 12 bytes
    // after the clips'. Entry i of both belongs to the same clip.
    for (size_t i = 0; i < clips.size(); i++)
        d.WriteU32(0);
    const int nameTable = (int)d.Size();
    for (size_t i = 0; i < clips.size(); i++)
        d.WriteU32(0);
    for (size_t i = 0; i < clips.size(); i++)
    {
        // Channel must be an offset that one of the channel methods of this writer returned. It is
        // not checked.
        AddDataPointer(clipTable + (int)i * 4, clips[i].Channel);
        AddDataPointer(nameTable + (int)i * 4, names[i]);
    }
    // The 24-byte record: the clip count at +4, the clip table at +16, the name table at +20,
    // zeros elsewhere. An empty bank keeps both pointers zero.
    const int record = (int)d.Size();
    d.WriteU32(0);
    d.WriteI32((int32_t)clips.size());
    d.WriteFill(0, 8);
    d.WriteU32(0);
    d.WriteU32(0);
    if (!clips.empty())
    {
        AddDataPointer(record + 16, clipTable);
        AddDataPointer(record + 20, nameTable);
    }
    static_assert(sizeof(AnimationBank) == 24, "bank record");
    mElf.AddTypedSymbol("AnimationBank", name, mData, (uint32_t)record);
}

int AnimImageWriter::AddRawChannel(const std::vector<std::vector<uint32_t>> &boneSteps,
                                   const std::vector<std::vector<float>> &frames, uint16_t kind,
                                   const std::vector<std::vector<uint32_t>> *lerpSteps)
{
    // Both step tables hold, bone after bone, a count and then that many codes. Bones with 2 and 1
    // steps give five words: 2, a, b, 1, c.
    std::vector<uint32_t> decode, lerp;
    uint32_t stride = 0;
    for (const std::vector<uint32_t> &steps : boneSteps)
    {
        decode.push_back((uint32_t)steps.size());
        for (uint32_t code : steps)
        {
            decode.push_back(code);
            // The stride counts floats, not bytes: a step that reads 12 bytes adds 3.
            stride += RawStepBytes(code) / 4;
        }
    }
    for (const std::vector<uint32_t> &steps : lerpSteps != nullptr ? *lerpSteps : boneSteps)
    {
        lerp.push_back((uint32_t)steps.size());
        lerp.insert(lerp.end(), steps.begin(), steps.end());
    }
    ByteWriter b;
    b.WriteU16(ANIM_RAW);
    b.WriteU16(kind);
    b.WriteU32((uint32_t)decode.size());
    b.WriteU32(stride);
    b.WriteU32((uint32_t)frames.size());
    for (uint32_t w : decode)
        b.WriteU32(w);
    // The head stores one length for both tables, so the second is filled with zeros or cut to the
    // length of the first.
    for (size_t i = 0; i < decode.size(); i++)
        b.WriteU32(i < lerp.size() ? lerp[i] : 0);
    for (const std::vector<float> &frame : frames)
    {
        // A frame shorter than the stride is filled with zeros and a longer one is cut, so the
        // frames keep equal size.
        for (uint32_t k = 0; k < stride; k++)
            b.WriteF32(k < frame.size() ? frame[k] : 0.0f);
    }
    return AddBytes(b.Data(), b.Size());
}

int AnimImageWriter::AddSampledChannel(const std::vector<uint16_t> &outputs,
                                       const std::vector<std::vector<float>> &frames, uint16_t kind)
{
    ByteWriter b;
    b.WriteU16(ANIM_SAMPLED);
    b.WriteU16(kind);
    b.WriteU16((uint16_t)outputs.size());
    b.WriteU16((uint16_t)frames.size());
    for (uint16_t index : outputs)
        b.WriteU16(index);
    // The floats need 4-byte alignment: 3 indices end at 8 + 6 = 14, so the frames start at 16.
    // Aligning in the local writer is enough because AddBytes places the record on a multiple of
    // 4.
    b.AlignTo(4);
    for (const std::vector<float> &frame : frames)
    {
        for (size_t k = 0; k < outputs.size(); k++)
            b.WriteF32(k < frame.size() ? frame[k] : 0.0f);
    }
    return AddBytes(b.Data(), b.Size());
}

// An attribute table holding the rate under key 1; -1 (none) for rate 0.
int AnimImageWriter::AddAttributes(uint8_t rate)
{
    if (rate == 0)
        return -1;
    ByteWriter a;
    // One entry: the count, the key, two zero bytes and the value, 12 bytes in all.
    a.WriteI32(1);
    a.WriteU16(ANIM_ATTRIBUTE_RATE);
    a.WriteU16(0);
    a.WriteU32(rate);
    return AddBytes(a.Data(), a.Size());
}

// A table of 16-bit frames; -1 (none) when empty.
int AnimImageWriter::AddKeyFrames(const std::vector<uint16_t> &frames)
{
    // Callers test for the negative result and then leave their key-frame pointer zero.
    if (frames.empty())
        return -1;
    ByteWriter b;
    for (uint16_t f : frames)
        b.WriteU16(f);
    return AddBytes(b.Data(), b.Size());
}

int AnimImageWriter::AddGroup(const std::vector<int> &children, uint16_t length, uint8_t rate, uint16_t kind)
{
    // Goes into the section before the group is put together, so that its offset is ready for the
    // pointer at +4.
    const int attributes = AddAttributes(rate);
    ByteWriter b;
    b.WriteU16(ANIM_GROUP);
    b.WriteU16(kind);
    b.WriteU32(0);
    b.WriteU16((uint16_t)children.size());
    b.WriteU16(length);
    for (size_t i = 0; i < children.size(); i++)
        b.WriteU32(0);
    const int at = AddBytes(b.Data(), b.Size());
    // The child pointers start at +12, right behind the head. If the head's size changed, the
    // offsets below would have to change too.
    static_assert(sizeof(ChannelGroupData) == 12, "group head");
    if (attributes >= 0)
        AddDataPointer(at + 4, attributes);
    for (size_t i = 0; i < children.size(); i++)
        AddDataPointer(at + 12 + (int)i * 4, children[i]);
    return at;
}

// ---- quantisation ----

// The nearest of 0 .. max steps of size step above lo (0 for a step of 0).
static uint32_t Quantize(float value, float lo, float step, uint32_t max)
{
    // Written as a negated test so that a step that is not a number is caught as well as zero and
    // negative ones.
    if (!(step > 0.0f))
        return 0;
    const float q = std::round((value - lo) / step);
    // The limits are applied before the conversion, because converting a float outside the
    // integer's range is undefined. With lo 0, step 0.5 and value 1.3 the quotient 2.6 rounds to
    // 3.
    return q <= 0.0f ? 0 : q >= (float)max ? max : (uint32_t)q;
}

// The 16-bit code of a minimum (q 2 / 65535 - 1) at or below value.
static uint16_t MinimumCode(float value)
{
    // Rounds down so that the decoded minimum does not lie above the value: 0 gives 32767, which
    // decodes to about -0.000015. Values below -1 or above 1 are held at the ends.
    const float q = std::floor((value + 1.0f) * 65535.0f / 2.0f);
    return (uint16_t)(q <= 0.0f ? 0 : q >= 65535.0f ? 65535 : q);
}

// The 16-bit code of a range (q 2 / 65535) at or above value.
static uint16_t RangeCode(float value)
{
    // Rounds up so that the decoded range still covers the value: 0.5 gives 16383.75, stored as
    // 16384. The largest range is 2, enough to span -1 to 1.
    const float q = std::ceil(value * 65535.0f / 2.0f);
    return (uint16_t)(q <= 0.0f ? 0 : q >= 65535.0f ? 65535 : q);
}

// The value a stored minimum code stands for. The encoder works with this and not with the exact
// minimum, so that its differences match what is stored.
static float MinimumOf(uint16_t code)
{
    return code * 2.0f / 65535.0f - 1.0f;
}

static float RangeOf(uint16_t code)
{
    return code * 2.0f / 65535.0f;
}

// The smallest and largest step between neighbouring keys of a block (0 and 0 without any).
static void StepBounds(size_t keys, uint32_t perBlock, float (*value)(const void *, size_t, size_t), const void *source,
                       size_t component, float *lo, float *hi)
{
    *lo = 0.0f;
    *hi = 0.0f;
    // Tells the first difference from later ones, so the bounds do not include the initial 0 when
    // all steps are positive or all negative.
    bool any = false;
    for (size_t k = 1; k < keys; k++)
    {
        // The first key of a block is stored in full, so no difference leads to it. With 4 keys
        // per block, keys 4 and 8 are passed over.
        if (k % perBlock == 0)
            continue;
        const float d = value(source, k, component) - value(source, k - 1, component);
        *lo = any ? std::min(*lo, d) : d;
        *hi = any ? std::max(*hi, d) : d;
        any = true;
    }
}

// The source must point to a vector of float vectors. The untyped signature lets StepBounds serve
// these keys and the rotations alike.
static float KeyComponent(const void *source, size_t key, size_t component)
{
    return (*(const std::vector<std::vector<float>> *)source)[key][component];
}

int AnimImageWriter::AddBlockDeltaChannel(const BlockDeltaDesc &desc, bool vector3)
{
    const uint32_t width = vector3 ? 3 : 1;
    const uint32_t n = (uint32_t)desc.Outputs.size();
    const uint32_t components = n * width;
    const size_t keys = desc.Keys.size();
    // A shift of 3 means blocks of 8 keys: one in full and seven rows of differences.
    const uint32_t perBlock = 1u << desc.Shift;

    // Per component: base and range over the keys, difference codes over the steps.
    std::vector<float> base(components), range(components), fullScale(components), offset(components),
        scale(components);
    std::vector<uint16_t> a(components), b(components);
    for (uint32_t c = 0; c < components; c++)
    {
        float lo = keys > 0 ? desc.Keys[0][c] : 0.0f, hi = lo;
        for (size_t k = 0; k < keys; k++)
        {
            lo = std::min(lo, desc.Keys[k][c]);
            hi = std::max(hi, desc.Keys[k][c]);
        }
        base[c] = lo;
        range[c] = hi - lo;
        float dlo, dhi;
        StepBounds(keys, perBlock, KeyComponent, &desc.Keys, c, &dlo, &dhi);
        if (range[c] > 0.0f)
        {
            // The encoder takes differences from decoded values, which stray a little from the
            // keys, so a step can pass the bounds measured on the keys. 2 % of the range on each
            // side leaves room for that.
            const float margin = range[c] * 0.02f;
            // The smallest step is stored as a 16-bit code between -range and +range, rounded
            // down. With range 10 and steps from -1 to 2 the margin is 0.2, -1.2 gives code 28835,
            // and that decodes to about -1.20012.
            const float qa = std::floor(((dlo - margin) / range[c] + 1.0f) * 65535.0f / 2.0f);
            a[c] = (uint16_t)(qa <= 0.0f ? 0 : qa >= 65535.0f ? 65535 : qa);
            const float off = range[c] * (2.0f * a[c] / 65535.0f) - range[c];
            // The span is measured from the decoded offset, not from the exact one, and rounded up
            // so the largest step stays within reach. In the same example 2.2 + 1.20012 gives code
            // 11142.
            const float qb = std::ceil((dhi + margin - off) * 65535.0f / (2.0f * range[c]));
            b[c] = (uint16_t)(qb <= 0.0f ? 0 : qb >= 65535.0f ? 65535 : qb);
        }
        // The values a reader gets from the stored codes. A component that does not change has
        // range 0, so all three are 0, its codes come out as 0 and it decodes to its base.
        fullScale[c] = range[c] / 65535.0f;
        offset[c] = range[c] * (2.0f * a[c] / 65535.0f) - range[c];
        scale[c] = range[c] * 2.0f * b[c] / 65535.0f / 255.0f;
    }

    ByteWriter d;
    d.WriteU16(vector3 ? ANIM_BLOCK_DELTA_VEC3 : ANIM_BLOCK_DELTA);
    d.WriteU16(0);
    d.WriteU32(0); // outputs
    d.WriteU32(0); // key frames
    d.WriteU16((uint16_t)keys);
    d.WriteU16((uint16_t)n);
    d.WriteU8(desc.Shift);
    d.WriteU8((uint8_t)desc.ConstantOutputs.size());
    d.WriteU16(0);
    for (uint32_t o = 0; o < n; o++)
    {
        if (vector3)
        {
            // A vector output groups its values by kind: three bases, three ranges, three offset
            // codes, three scale codes, 36 bytes. A single output takes 12.
            for (uint32_t k = 0; k < 3; k++)
                d.WriteF32(base[o * 3 + k]);
            for (uint32_t k = 0; k < 3; k++)
                d.WriteF32(range[o * 3 + k]);
            for (uint32_t k = 0; k < 3; k++)
                d.WriteU16(a[o * 3 + k]);
            for (uint32_t k = 0; k < 3; k++)
                d.WriteU16(b[o * 3 + k]);
        }
        else
        {
            d.WriteF32(base[o]);
            d.WriteF32(range[o]);
            d.WriteU16(a[o]);
            d.WriteU16(b[o]);
        }
    }
    // Blocks: a full key, then rows of differences from the values the decoder will hold.
    std::vector<float> held(components);
    for (size_t first = 0; first < keys; first += perBlock)
    {
        const size_t blockStart = d.Size();
        for (uint32_t c = 0; c < components; c++)
        {
            const uint32_t q = Quantize(desc.Keys[first][c], base[c], fullScale[c], 65535);
            d.WriteU16((uint16_t)q);
            // Keeps the decoded key, not the original. The next row starts from it, so rounding
            // errors are corrected row by row and do not add up.
            held[c] = q * fullScale[c] + base[c];
        }
        // The last block may be short: 10 keys at a shift of 3 give blocks of 8 and 2.
        for (size_t k = first + 1; k < std::min(keys, first + perBlock); k++)
        {
            for (uint32_t c = 0; c < components; c++)
            {
                const uint32_t q = Quantize(desc.Keys[k][c] - held[c], offset[c], scale[c], 255);
                d.WriteU8((uint8_t)q);
                held[c] += q * scale[c] + offset[c];
            }
        }
        // The next block, or the index list after the last one, starts with 16-bit words. Three
        // components and 8 keys take 6 + 21 = 27 bytes, so one zero byte follows.
        if ((d.Size() - blockStart) % 2 != 0)
            d.WriteU8(0);
    }
    for (uint16_t index : desc.ConstantOutputs)
        d.WriteU16(index);
    d.AlignTo(4);
    for (float v : desc.ConstantValues)
        d.WriteF32(v);
    const int at = AddBytes(d.Data(), d.Size());

    ByteWriter outputs;
    for (uint16_t index : desc.Outputs)
        outputs.WriteU16(index);
    // Without outputs the pointer at +4 stays zero. The list itself goes into the section after
    // the record.
    if (n > 0)
        AddDataPointer(at + 4, AddBytes(outputs.Data(), outputs.Size()));
    const int frames = AddKeyFrames(desc.KeyFrames);
    if (frames >= 0)
        AddDataPointer(at + 8, frames);
    return at;
}

// Bounds of the steps of one quaternion component of one bone.
struct RotationSteps
{
    // Borrowed, not owned. The pair carries the bone number through the single source pointer that
    // StepBounds passes on.
    const RotationBlockDesc *Desc;
    size_t Bone;
};

static float RotationComponent(const void *source, size_t key, size_t component)
{
    const RotationSteps *s = (const RotationSteps *)source;
    const std::array<float, 4> &q = s->Desc->Keys[key][s->Bone];
    if (s->Desc->Type != ANIM_AXIS_ANGLE)
        return q[component];
    // An axis-angle key holds just an angle in q[0]. What is coded is the sine and cosine of its
    // half: an angle of pi gives 1 and 0.
    return component == 0 ? std::sin(q[0] / 2.0f) : std::cos(q[0] / 2.0f);
}

int AnimImageWriter::AddRotationBlockChannel(const RotationBlockDesc &desc)
{
    const uint16_t type = desc.Type;
    const uint32_t n = (uint32_t)desc.Bones.size();
    const size_t keys = desc.Keys.size();
    const uint32_t perBlock = 1u << desc.Shift;
    // ANIM_QUAT3 codes three components and keeps just the sign of the fourth. ANIM_QUAT4 codes
    // all four, and the axis-angle type the sine and cosine.
    const uint32_t components = type == ANIM_QUAT3 ? 3 : type == ANIM_QUAT4 ? 4 : 2;
    const float PI = 3.14159265f;

    // Per bone and component: the difference minimum and range codes.
    std::vector<uint16_t> minCode(n * components), rangeCode(n * components);
    for (uint32_t bone = 0; bone < n; bone++)
    {
        RotationSteps steps{&desc, bone};
        for (uint32_t c = 0; c < components; c++)
        {
            float lo, hi;
            StepBounds(keys, perBlock, RotationComponent, &steps, c, &lo, &hi);
            const float margin = 0.002f;
            minCode[bone * components + c] = MinimumCode(lo - margin);
            // Measured from the minimum as it will decode. MinimumCode may have rounded it down,
            // and a range taken from the exact minimum could then end short of the largest step.
            rangeCode[bone * components + c] = RangeCode(hi + margin - MinimumOf(minCode[bone * components + c]));
        }
    }
    // The highest difference code: 6 bits for ANIM_QUAT4 and 4 bits for the axis-angle type.
    // ANIM_QUAT3 has different widths per component, so its value is chosen in the row loop and
    // this 0 is not used.
    const float levels = type == ANIM_QUAT3 ? 0.0f : type == ANIM_QUAT4 ? 63.0f : 15.0f;

    ByteWriter d;
    d.WriteU16(type);
    d.WriteU16(0);
    d.WriteU16((uint16_t)keys);
    d.WriteU8((uint8_t)n);
    // The byte at +7 has two meanings: the shift for the axis-angle type, the number of constant
    // bones for the others, whose shift follows at +16.
    d.WriteU8(type == ANIM_AXIS_ANGLE ? desc.Shift : (uint8_t)desc.ConstantBones.size());
    d.WriteU32(0); // key frames
    d.WriteU32(0); // bones
    if (type != ANIM_AXIS_ANGLE)
    {
        d.WriteU8(desc.Shift);
        d.WriteU8(0);
    }
    for (uint32_t bone = 0; bone < n; bone++)
    {
        if (type == ANIM_AXIS_ANGLE)
        {
            const AxisAngleBoneDesc &axis = desc.AxisBones[bone];
            // Both angles are mapped from -pi .. pi to 0 .. 65535. An angle outside is held at the
            // nearer end, not wrapped round.
            d.WriteU16((uint16_t)Quantize(axis.Angle1, -PI, 2.0f * PI / 65535.0f, 65535));
            d.WriteU16((uint16_t)Quantize(axis.Angle2, -PI, 2.0f * PI / 65535.0f, 65535));
            d.WriteU16(minCode[bone * 2]);
            d.WriteU16(minCode[bone * 2 + 1]);
            d.WriteU16(rangeCode[bone * 2]);
            d.WriteU16(rangeCode[bone * 2 + 1]);
            d.WriteU16(axis.Axis);
            continue;
        }
        for (uint32_t c = 0; c < components; c++)
            d.WriteU16(minCode[bone * components + c]);
        for (uint32_t c = 0; c < components; c++)
            d.WriteU16(rangeCode[bone * components + c]);
    }

    // Full keys and rows, each difference taken from the value the decoder will hold.
    std::vector<std::array<float, 4>> held(n);
    // Writes one full key and leaves in kept what it decodes to. The first row of the block takes
    // its differences from that.
    const auto full = [&](ByteWriter &out, const float *v, std::array<float, 4> *kept) {
        if (type == ANIM_QUAT3)
        {
            const uint16_t x = (uint16_t)Quantize(v[0], -1.0f, 2.0f / 32767.0f, 32767);
            // The first component gives up one bit for the sign of the fourth. 0.5 gives 24575,
            // and with a negative fourth the word is 24575 x 2 + 1 = 49151.
            out.WriteU16((uint16_t)((x << 1) | (v[3] < 0.0f ? 1 : 0)));
            out.WriteU16((uint16_t)Quantize(v[1], -1.0f, 2.0f / 65535.0f, 65535));
            out.WriteU16((uint16_t)Quantize(v[2], -1.0f, 2.0f / 65535.0f, 65535));
            // Reads back the three words just written, so kept comes from the stored bits. Size()
            // - 6 points at the first of them only after all three writes.
            const uint8_t *w = out.Data() + out.Size() - 6;
            uint16_t words[3];
            std::memcpy(words, w, 6);
            (*kept)[0] = (words[0] >> 1) * 2.0f / 32767.0f - 1.0f;
            (*kept)[1] = words[1] * 2.0f / 65535.0f - 1.0f;
            (*kept)[2] = words[2] * 2.0f / 65535.0f - 1.0f;
        }
        else if (type == ANIM_QUAT4)
        {
            uint32_t q[4];
            for (int c = 0; c < 4; c++)
                q[c] = Quantize(v[c], -1.0f, 2.0f / 4095.0f, 4095);
            // Four codes of 12 bits in three words: each word has one component in its upper 12
            // bits and a nibble of the fourth below. A fourth code of 0xABC is spread as A, B, C.
            const uint16_t a = (uint16_t)((q[0] << 4) | (q[3] >> 8));
            const uint16_t b = (uint16_t)((q[1] << 4) | ((q[3] >> 4) & 15));
            const uint16_t c = (uint16_t)((q[2] << 4) | (q[3] & 15));
            out.WriteU16(a);
            out.WriteU16(b);
            out.WriteU16(c);
            // Uses the library's own decoding of the three words, so the held value is what that
            // function gives a reader.
            DecodeQuat4Key(a, b, c, kept->data());
        }
        else
        {
            const uint32_t e0 = Quantize(v[0], -1.0f, 2.0f / 255.0f, 255);
            const uint32_t e1 = Quantize(v[1], -1.0f, 2.0f / 255.0f, 255);
            out.WriteU8((uint8_t)e0);
            out.WriteU8((uint8_t)e1);
            (*kept)[0] = e0 * 2.0f / 255.0f - 1.0f;
            (*kept)[1] = e1 * 2.0f / 255.0f - 1.0f;
        }
    };
    const auto value = [&](size_t key, uint32_t bone, float *v) {
        RotationSteps steps{&desc, bone};
        for (uint32_t c = 0; c < components; c++)
            v[c] = RotationComponent(&steps, key, c);
        // The fourth component is not coded here, but its sign is needed both in the full key and
        // in the rows.
        if (type == ANIM_QUAT3)
            v[3] = desc.Keys[key][bone][3];
    };
    for (size_t first = 0; first < keys; first += perBlock)
    {
        const size_t blockStart = d.Size();
        for (uint32_t bone = 0; bone < n; bone++)
        {
            float v[4];
            value(first, bone, v);
            full(d, v, &held[bone]);
        }
        for (size_t k = first + 1; k < std::min(keys, first + perBlock); k++)
        {
            for (uint32_t bone = 0; bone < n; bone++)
            {
                float v[4];
                value(k, bone, v);
                uint32_t q[4];
                for (uint32_t c = 0; c < components; c++)
                {
                    // Minimum and range are taken from their stored codes, because the decoder has
                    // nothing more exact to add up.
                    const float lo = MinimumOf(minCode[bone * components + c]);
                    const float span = RangeOf(rangeCode[bone * components + c]);
                    // The first component of ANIM_QUAT3 shares its byte with the sign bit, which
                    // leaves 7 bits, so its highest code is 127 and not 255.
                    const float steps = type == ANIM_QUAT3 ? (c == 0 ? 127.0f : 255.0f) : levels;
                    q[c] = Quantize(v[c] - held[bone][c], lo, span / steps, (uint32_t)steps);
                    // Moves on by the decoded step, so the next row also corrects the rounding of
                    // this one.
                    held[bone][c] += q[c] * span / steps + lo;
                }
                if (type == ANIM_QUAT3)
                {
                    d.WriteU8((uint8_t)((q[0] << 1) | (v[3] < 0.0f ? 1 : 0)));
                    d.WriteU8((uint8_t)q[1]);
                    d.WriteU8((uint8_t)q[2]);
                }
                else if (type == ANIM_QUAT4)
                {
                    // Three bytes with 6 bits of one component each, and the fourth code in pairs
                    // in the low bits: 45, binary 101101, is spread as 10, 11, 01.
                    d.WriteU8((uint8_t)((q[0] << 2) | ((q[3] >> 4) & 3)));
                    d.WriteU8((uint8_t)((q[1] << 2) | ((q[3] >> 2) & 3)));
                    d.WriteU8((uint8_t)((q[2] << 2) | (q[3] & 3)));
                }
                else
                    d.WriteU8((uint8_t)((q[0] << 4) | q[1]));
            }
        }
        // An axis-angle bone takes 2 bytes in the full key and 1 in a row, so one bone and 8 keys
        // make 9 bytes. The extra zero keeps the next block on an even offset.
        if ((d.Size() - blockStart) % 2 != 0)
            d.WriteU8(0);
    }
    if (type != ANIM_AXIS_ANGLE)
    {
        // The bone numbers are single bytes and the rotations after them 16-bit words, hence the
        // alignment. The rotations are full keys without rows, so their decoded values are
        // dropped.
        for (uint8_t bone : desc.ConstantBones)
            d.WriteU8(bone);
        d.AlignTo(2);
        std::array<float, 4> unused;
        for (const std::array<float, 4> &q : desc.ConstantRotations)
            full(d, q.data(), &unused);
    }
    const int at = AddBytes(d.Data(), d.Size());
    if (n > 0)
        AddDataPointer(at + 12, AddBytes(desc.Bones.data(), desc.Bones.size()));
    const int frames = AddKeyFrames(desc.KeyFrames);
    if (frames >= 0)
        AddDataPointer(at + 8, frames);
    return at;
}

int AnimImageWriter::AddDeltaStreamChannel(const DeltaStreamDesc &desc)
{
    const size_t keys = desc.Keys.size();
    // Taken from the first key. The other keys are read with the same count, so they must have at
    // least as many values.
    const uint32_t components = keys > 0 ? (uint32_t)desc.Keys[0].size() : 0;
    const uint32_t maxQ = (1u << desc.Width) - 1;
    std::vector<float> offset(components), scale(components), held(components);

    ByteWriter stream;
    stream.WriteU16((uint16_t)components);
    stream.WriteU8(desc.Width);
    stream.WriteU8(0);
    for (uint32_t c = 0; c < components; c++)
    {
        float lo, hi;
        // With so large a block size no key but the first starts a block, so the steps between all
        // neighbouring keys count.
        StepBounds(keys, 0xFFFFFFFFu, KeyComponent, &desc.Keys, c, &lo, &hi);
        offset[c] = lo;
        // When all steps of a component are equal the scale is 0: the codes are 0 and the offset
        // alone carries the change.
        scale[c] = (hi - lo) / (float)maxQ;
        // The first key is stored as plain floats, so the differences start from an exact value.
        held[c] = desc.Keys[0][c];
        stream.WriteF32(offset[c]);
        stream.WriteF32(scale[c]);
        stream.WriteF32(held[c]);
    }
    for (size_t k = 1; k < keys; k++)
    {
        std::vector<uint32_t> row(components);
        for (uint32_t c = 0; c < components; c++)
        {
            row[c] = Quantize(desc.Keys[k][c] - held[c], offset[c], scale[c], maxQ);
            held[c] += row[c] * scale[c] + offset[c];
        }
        // Any width other than 16 and 8 is packed two codes to a byte, the even component in the
        // low nibble, which fits codes up to 15. With 5 components a row takes 3 bytes and the
        // last high nibble is 0.
        if (desc.Width == 16)
            for (uint32_t q : row)
                stream.WriteU16((uint16_t)q);
        else if (desc.Width == 8)
            for (uint32_t q : row)
                stream.WriteU8((uint8_t)q);
        else
            for (uint32_t c = 0; c < components; c += 2)
                stream.WriteU8((uint8_t)(row[c] | (c + 1 < components ? row[c + 1] << 4 : 0)));
    }
    const int streamAt = AddBytes(stream.Data(), stream.Size());

    const bool keyed = desc.Type == ANIM_KEYED_DELTA_CURVE || desc.Type == ANIM_KEYED_DELTA_QUAT;
    ByteWriter d;
    d.WriteU16(desc.Type);
    d.WriteU16(0);
    d.WriteU32(0); // stream
    // The keyed types have a pointer at +8 and the key count at +12, and their outputs start at
    // +14. The others have the count at +8 and the outputs from +10.
    if (keyed)
    {
        d.WriteU32(0); // key frames
        d.WriteU16((uint16_t)keys);
    }
    else
        d.WriteU16((uint16_t)keys);
    for (uint16_t index : desc.Outputs)
        d.WriteU16(index);
    const int at = AddBytes(d.Data(), d.Size());
    AddDataPointer(at + 4, streamAt);
    // Key frames given with an unkeyed type are ignored, because +8 holds the count there and a
    // pointer would overwrite it.
    const int frames = keyed ? AddKeyFrames(desc.KeyFrames) : -1;
    if (frames >= 0)
        AddDataPointer(at + 8, frames);
    return at;
}

int AnimImageWriter::AddByteAngleChannel(const ByteAngleDesc &desc)
{
    ByteWriter d;
    d.WriteU16(ANIM_BYTE_ANGLE);
    d.WriteU16(0);
    d.WriteU16(desc.FrameCount);
    d.WriteU16(0);
    // A step other than 2, 4 or 8 is stored as a step of 1.
    const uint8_t step = desc.Step == 2 ? BYTE_ANGLE_STEP_2 : desc.Step == 4 ? BYTE_ANGLE_STEP_4
                         : desc.Step == 8 ? BYTE_ANGLE_STEP_8 : BYTE_ANGLE_STEP_1;
    d.WriteU8((uint8_t)(step | (desc.Loop ? BYTE_ANGLE_LOOP : 0)));
    d.WriteU8(desc.Skip);
    // At least two filler bytes follow the 10-byte head, so the angles start at +12 or, with a
    // skip of 5, at +15.
    d.WriteFill(0, desc.Skip > 2 ? desc.Skip : 2);
    // The step is 360 / 255 degrees: 90 gives 270 / 1.4117647 = 191.25, stored as 191. Angles
    // outside -180 .. 180 are held at the ends.
    for (float degrees : desc.Degrees)
        d.WriteU8((uint8_t)Quantize(degrees, -180.0f, 1.4117647f, 255));
    return AddBytes(d.Data(), d.Size());
}

int AnimImageWriter::AddEventChannel(const std::vector<EventDesc> &events)
{
    ByteWriter d;
    d.WriteU16(ANIM_EVENT);
    d.WriteU16(0);
    // The count is followed by 16 bytes per event, in the order given. Nothing sorts them by time.
    d.WriteU32((uint32_t)events.size());
    for (const EventDesc &e : events)
    {
        d.WriteU32(e.Handler);
        d.WriteF32(e.Time);
        d.WriteU32(e.Payload[0]);
        d.WriteU32(e.Payload[1]);
    }
    return AddBytes(d.Data(), d.Size());
}

int AnimImageWriter::AddPackedEventChannel(const std::vector<PackedEventKindDesc> &kinds,
                                           const std::vector<PackedEventDesc> &events)
{
    // The field tables of every kind, one after the other.
    ByteWriter widths, biases;
    std::vector<uint32_t> firstField;
    for (const PackedEventKindDesc &k : kinds)
    {
        // One byte is written per width, so the size is also the index of the kind's first field.
        // It serves the table of biases too: kinds with 2 and 3 fields start at 0 and 2.
        firstField.push_back((uint32_t)widths.Size());
        for (size_t f = 0; f < k.Widths.size(); f++)
        {
            widths.WriteU8(k.Widths[f]);
            biases.WriteI32(f < k.Biases.size() ? k.Biases[f] : 0);
        }
    }
    // Each event's fields from a byte boundary of the bit stream, least significant bit first.
    ByteWriter offsets;
    std::vector<uint8_t> bits;
    for (const PackedEventDesc &e : events)
    {
        // The offset is a 16-bit byte position, so the fields of the events before this one must
        // fit in 65535 bytes.
        offsets.WriteU16((uint16_t)bits.size());
        const PackedEventKindDesc &kind = kinds[e.Kind];
        uint32_t bit = 0;
        const size_t start = bits.size();
        for (size_t f = 0; f < kind.Widths.size(); f++)
        {
            // Stores the distance from the bias: 12 with a bias of 10 becomes 2, and in 3 bits the
            // stream gets 0, 1, 0. Higher bits are cut off, and Values must hold one entry per
            // width.
            const uint32_t value = (uint32_t)(e.Values[f] - (f < kind.Biases.size() ? kind.Biases[f] : 0));
            for (uint32_t b = 0; b < kind.Widths[f]; b++, bit++)
            {
                // The stream grows by a byte when a bit first needs it, so an event without fields
                // takes no space.
                if (start + bit / 8 >= bits.size())
                    bits.push_back(0);
                // Bits from 32 up are written as zeros, because shifting a 32-bit value that far
                // is undefined.
                if (b < 32 && ((value >> b) & 1))
                    bits[start + bit / 8] |= (uint8_t)(1u << (bit % 8));
            }
        }
    }
    const int widthsAt = AddBytes(widths.Data(), widths.Size());
    const int biasesAt = AddBytes(biases.Data(), biases.Size());
    const int offsetsAt = AddBytes(offsets.Data(), offsets.Size());
    const int bitsAt = AddBytes(bits.data(), bits.size());
    ByteWriter descriptors;
    // The head of the descriptors: a zero word, then the pointers to the biases at +4 and the
    // widths at +8. The kinds follow at 12 bytes each, so an event's kind is an index into them.
    descriptors.WriteFill(0, 12);
    for (size_t k = 0; k < kinds.size(); k++)
    {
        descriptors.WriteU32(kinds[k].Handler);
        descriptors.WriteU16((uint16_t)kinds[k].Widths.size());
        descriptors.WriteU16(kinds[k].Word);
        descriptors.WriteU32(firstField[k]);
    }
    const int descriptorsAt = AddBytes(descriptors.Data(), descriptors.Size());
    AddDataPointer(descriptorsAt + 4, biasesAt);
    AddDataPointer(descriptorsAt + 8, widthsAt);

    ByteWriter d;
    d.WriteU16(ANIM_PACKED_EVENT);
    d.WriteU16(0);
    d.WriteU32((uint32_t)events.size());
    d.WriteFill(0, 12);
    for (size_t i = 0; i < events.size(); i++)
    {
        d.WriteU16(events[i].Kind);
        // The event's own index, which is also its place in the table of offsets filled above in
        // the same order.
        d.WriteU16((uint16_t)i);
        d.WriteF32(events[i].Time);
    }
    const int at = AddBytes(d.Data(), d.Size());
    AddDataPointer(at + 8, descriptorsAt);
    AddDataPointer(at + 12, offsetsAt);
    AddDataPointer(at + 16, bitsAt);
    return at;
}

int AnimImageWriter::AddStateChannel(uint16_t length, const std::vector<uint16_t> &fields,
                                     const std::vector<StateKeyDesc> &keys)
{
    const uint32_t packedBytes = StateKeyBytes(fields.data(), (uint32_t)fields.size());
    ByteWriter d;
    d.WriteU16(ANIM_STATE);
    d.WriteU16(0);
    d.WriteU16(length);
    d.WriteU16((uint16_t)keys.size());
    d.WriteU8((uint8_t)fields.size());
    // The bytes one key takes, time included. It is stored in one byte, so the packed part may not
    // exceed 251 bytes.
    d.WriteU8((uint8_t)(4 + packedBytes));
    for (uint16_t f : fields)
        d.WriteU16(f);
    d.AlignTo(4);
    for (const StateKeyDesc &key : keys)
    {
        // The packing the reader unpacks: bit fields from the most significant
        // bit down, a bit field that would cross a byte starting the next one,
        // whole-byte values from the first byte no bit field used.
        std::vector<uint8_t> packed(packedBytes, 0);
        uint32_t byte = 0, bit = 0;
        size_t next = 0;
        for (uint16_t f : fields)
        {
            // The top three bits of a field say how its value is stored. Codes above STATE_READ_32
            // store nothing and take no entry from Values, so next moves on only for the others.
            const uint32_t read = f >> 13;
            if (read > STATE_READ_32)
                continue;
            const uint32_t value = next < key.Values.size() ? key.Values[next] : 0;
            next++;
            if (read <= STATE_READ_4_BITS)
            {
                const uint32_t width = 1u << read;
                // With 6 bits used, a 4-bit value does not fit and starts the next byte. The 2
                // bits left over stay zero.
                if (bit + width > 8)
                {
                    byte++;
                    bit = 0;
                }
                // Masks the value to its width so it cannot spill into its neighbours. At bit 1 a
                // 2-bit value of 3 is shifted by 5 and gives 0x60.
                packed[byte] |= (uint8_t)((value & ((1u << width) - 1)) << (8 - bit - width));
                bit += width;
                if (bit == 8)
                {
                    byte++;
                    bit = 0;
                }
            }
            else
            {
                const uint32_t width = read == STATE_READ_BYTE ? 1 : read == STATE_READ_16 ? 2 : 4;
                // A byte in which bit fields have begun is left behind. When they ended exactly on
                // a boundary, byte has already moved on and nothing is skipped.
                if (bit != 0)
                {
                    byte++;
                    bit = 0;
                }
                std::memcpy(packed.data() + byte, &value, width);
                byte += width;
            }
        }
        d.WriteF32(key.Time);
        d.WriteBytes(packed.data(), packed.size());
    }
    return AddBytes(d.Data(), d.Size());
}

int AnimImageWriter::AddInPlaceShortChannel(const InPlaceShortDesc &desc)
{
    const uint32_t n = (uint32_t)desc.Outputs.size();
    const int attributes = AddAttributes(desc.Rate);
    const int frames = AddKeyFrames(desc.KeyFrames);
    ByteWriter outputs;
    // One table for both kinds: the animated outputs first, then the constant ones. The two counts
    // at +18 and +19 tell where the first group ends.
    for (uint16_t index : desc.Outputs)
        outputs.WriteU16(index);
    for (uint16_t index : desc.ConstantOutputs)
        outputs.WriteU16(index);
    const int outputsAt = outputs.Size() > 0 ? AddBytes(outputs.Data(), outputs.Size()) : -1;

    ByteWriter d;
    d.WriteU16(ANIM_INPLACE_SHORT);
    d.WriteU16(0);
    d.WriteFill(0, 12); // attributes, key frames, outputs
    d.WriteU16((uint16_t)desc.Keys.size());
    d.WriteU8((uint8_t)n);
    d.WriteU8((uint8_t)desc.ConstantOutputs.size());
    d.WriteU32(0);
    for (uint32_t o = 0; o < n; o++)
    {
        // Per output 16 zero bytes, its scales and a zero word. Together with the 24-byte head
        // this comes before the keys.
        d.WriteFill(0, 16);
        for (float scale : desc.Scales[o])
            d.WriteF32(scale);
        d.WriteU32(0);
    }
    for (const std::vector<std::array<float, 3>> &key : desc.Keys)
    {
        for (uint32_t o = 0; o < n; o++)
        {
            for (int a = 0; a < 3; a++)
            {
                // A scale of 0 stores 0 and avoids the division. Otherwise the value is rounded to
                // whole scales, 1.0 at 0.01 giving 100, and held within 16 bits.
                const float q = desc.Scales[o][a] != 0.0f ? std::round(key[o][a] / desc.Scales[o][a]) : 0.0f;
                d.WriteI16((int16_t)(q < -32768.0f ? -32768 : q > 32767.0f ? 32767 : q));
            }
        }
    }
    d.AlignTo(4);
    for (const std::array<float, 3> &v : desc.ConstantValues)
        for (float f : v)
            d.WriteF32(f);
    // Leaves IN_PLACE_OBJECT_BYTES zeros before the record. The offset returned, and the pointer
    // offsets below, count from the record and not from that space.
    const int at = AddBytes(d.Data(), d.Size(), IN_PLACE_OBJECT_BYTES);
    if (attributes >= 0)
        AddDataPointer(at + 4, attributes);
    if (frames >= 0)
        AddDataPointer(at + 8, frames);
    if (outputsAt >= 0)
        AddDataPointer(at + 12, outputsAt);
    return at;
}

int AnimImageWriter::AddInPlaceVectorChannel(const InPlaceVectorDesc &desc)
{
    const int attributes = AddAttributes(desc.Rate);
    const int frames = AddKeyFrames(desc.KeyFrames);
    std::vector<uint8_t> bones = desc.Bones;
    // Animated bones first, then the constant ones, in the same order as the rotations further
    // down.
    bones.insert(bones.end(), desc.ConstantBones.begin(), desc.ConstantBones.end());
    const int bonesAt = !bones.empty() ? AddBytes(bones.data(), bones.size()) : -1;

    ByteWriter d;
    d.WriteU16(ANIM_INPLACE_VECTOR);
    d.WriteU16(0);
    d.WriteFill(0, 16); // attributes, key frames, bones, nested
    d.WriteU16((uint16_t)desc.Keys.size());
    d.WriteU8((uint8_t)desc.Bones.size());
    d.WriteU8((uint8_t)desc.ConstantBones.size());
    for (const std::vector<std::array<float, 4>> &key : desc.Keys)
        for (const std::array<float, 4> &q : key)
            for (float f : q)
                d.WriteU16(FloatToFloat16(f));
    for (const std::array<float, 4> &q : desc.ConstantRotations)
        for (float f : q)
            d.WriteU16(FloatToFloat16(f));
    const int at = AddBytes(d.Data(), d.Size(), IN_PLACE_OBJECT_BYTES);
    if (attributes >= 0)
        AddDataPointer(at + 4, attributes);
    if (frames >= 0)
        AddDataPointer(at + 8, frames);
    if (bonesAt >= 0)
        AddDataPointer(at + 12, bonesAt);
    // Nested is the offset of a channel already added to this writer. A negative value means none,
    // as with the helpers' results.
    if (desc.Nested >= 0)
        AddDataPointer(at + 16, desc.Nested);
    return at;
}

int AnimImageWriter::AddKeyedPoseChannel(const KeyedPoseDesc &desc)
{
    const int poses = !desc.Poses.empty() ? AddBytes(desc.Poses.data(), desc.Poses.size()) : -1;
    const int frames = AddKeyFrames(desc.KeyFrames);
    ByteWriter d;
    d.WriteU16(ANIM_KEYED_POSE);
    d.WriteU16(0);
    // The count comes from the key frames alone, so Poses should hold one entry for each of them.
    d.WriteU16((uint16_t)desc.KeyFrames.size());
    d.WriteU16(desc.PoseSet);
    d.WriteU32(0);
    d.WriteU32(0);
    const int at = AddBytes(d.Data(), d.Size(), KEYED_POSE_OBJECT_BYTES);
    if (poses >= 0)
        AddDataPointer(at + 8, poses);
    if (frames >= 0)
        AddDataPointer(at + 12, frames);
    return at;
}

void AnimImageWriter::AddPoseTable(const char *name, const std::vector<PoseSetDesc> &sets)
{
    std::vector<int> setAt;
    for (const PoseSetDesc &set : sets)
    {
        const size_t rotations = set.RotationOutputs.size();
        const size_t groups = rotations + set.VectorOutputs.size();
        ByteWriter floats, outputs;
        for (const std::vector<float> &pose : set.Poses)
        {
            size_t at = 0;
            for (size_t g = 0; g < groups; g++)
            {
                // The input is packed tightly, 4 floats for a rotation and 3 for a vector, while
                // the output gives both 4. One rotation and one vector turn 7 floats into 8, the
                // last one zero.
                const size_t width = g < rotations ? 4 : 3;
                for (size_t k = 0; k < 4; k++)
                    floats.WriteF32(k < width && at + k < pose.size() ? pose[at + k] : 0.0f);
                at += width;
            }
        }
        // The same order as the groups of floats: rotations, then vectors.
        for (uint16_t index : set.RotationOutputs)
            outputs.WriteU16(index);
        for (uint16_t index : set.VectorOutputs)
            outputs.WriteU16(index);
        const int floatsAt = floats.Size() > 0 ? AddBytes(floats.Data(), floats.Size()) : -1;
        const int outputsAt = outputs.Size() > 0 ? AddBytes(outputs.Data(), outputs.Size()) : -1;
        ByteWriter record;
        // A 12-byte record: the pointers to the floats and the outputs, then the counts of poses,
        // rotations and vectors in one byte each.
        record.WriteU32(0);
        record.WriteU32(0);
        record.WriteU8((uint8_t)set.Poses.size());
        record.WriteU8((uint8_t)rotations);
        record.WriteU8((uint8_t)set.VectorOutputs.size());
        record.WriteU8(0);
        const int at = AddBytes(record.Data(), record.Size());
        if (floatsAt >= 0)
            AddDataPointer(at, floatsAt);
        if (outputsAt >= 0)
            AddDataPointer(at + 4, outputsAt);
        setAt.push_back(at);
    }
    ByteWriter table;
    // Comes after the sets, whose offsets it needs. The set pointers start at +8, behind the count
    // and a zero word, in the order given, so a set's position is its index.
    table.WriteU32((uint32_t)sets.size());
    table.WriteU32(0);
    for (size_t i = 0; i < sets.size(); i++)
        table.WriteU32(0);
    const int at = AddBytes(table.Data(), table.Size());
    for (size_t i = 0; i < sets.size(); i++)
        AddDataPointer(at + 8 + (int)i * 4, setAt[i]);
    mElf.AddTypedSymbol(POSE_TABLE_SYMBOL_TYPE, name, mData, (uint32_t)at);
}
