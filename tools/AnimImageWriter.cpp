#include "tools/AnimImageWriter.h"

#include "gfxlib/animation/AnimChannel.h"
#include "gfxlib/animation/AnimationBank.h"
#include "gfxlib/animation/ChannelGroup.h"
#include "gfxlib/animation/RawChannel.h"
#include "gfxlib/animation/Skeleton.h"

#include <algorithm>
#include <cstring>

using namespace ZJGL;

AnimImageWriter::AnimImageWriter()
{
    mData = mElf.AddDataSection(".data");
    mBase = mElf.AddSymbol("anim.data", mData, 0, ELF_STT_SECTION);
}

ByteWriter &AnimImageWriter::Data()
{
    return mElf.Bytes(mData);
}

int AnimImageWriter::AddBytes(const void *bytes, size_t size, uint32_t reserveBefore)
{
    ByteWriter &d = Data();
    d.AlignTo(4);
    d.WriteFill(0, reserveBefore);
    const int at = (int)d.Size();
    d.WriteBytes(bytes, size);
    return at;
}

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
    if (!keepOrder)
        std::sort(clips.begin(), clips.end(),
                  [](const AnimClipDesc &a, const AnimClipDesc &b) { return a.Name < b.Name; });
    ByteWriter &d = Data();
    std::vector<int> names;
    for (const AnimClipDesc &c : clips)
        names.push_back(AddBytes(c.Name.c_str(), c.Name.size() + 1));
    d.AlignTo(4);
    const int clipTable = (int)d.Size();
    for (size_t i = 0; i < clips.size(); i++)
        d.WriteU32(0);
    const int nameTable = (int)d.Size();
    for (size_t i = 0; i < clips.size(); i++)
        d.WriteU32(0);
    for (size_t i = 0; i < clips.size(); i++)
    {
        AddDataPointer(clipTable + (int)i * 4, clips[i].Channel);
        AddDataPointer(nameTable + (int)i * 4, names[i]);
    }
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
    std::vector<uint32_t> decode, lerp;
    uint32_t stride = 0;
    for (const std::vector<uint32_t> &steps : boneSteps)
    {
        decode.push_back((uint32_t)steps.size());
        for (uint32_t code : steps)
        {
            decode.push_back(code);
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
    for (size_t i = 0; i < decode.size(); i++)
        b.WriteU32(i < lerp.size() ? lerp[i] : 0);
    for (const std::vector<float> &frame : frames)
    {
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
    b.AlignTo(4);
    for (const std::vector<float> &frame : frames)
    {
        for (size_t k = 0; k < outputs.size(); k++)
            b.WriteF32(k < frame.size() ? frame[k] : 0.0f);
    }
    return AddBytes(b.Data(), b.Size());
}

int AnimImageWriter::AddGroup(const std::vector<int> &children, uint16_t length, uint8_t rate, uint16_t kind)
{
    int attributes = -1;
    if (rate > 0)
    {
        ByteWriter a;
        a.WriteI32(1);
        a.WriteU16(ANIM_ATTRIBUTE_RATE);
        a.WriteU16(0);
        a.WriteU32(rate);
        attributes = AddBytes(a.Data(), a.Size());
    }
    ByteWriter b;
    b.WriteU16(ANIM_GROUP);
    b.WriteU16(kind);
    b.WriteU32(0);
    b.WriteU16((uint16_t)children.size());
    b.WriteU16(length);
    for (size_t i = 0; i < children.size(); i++)
        b.WriteU32(0);
    const int at = AddBytes(b.Data(), b.Size());
    static_assert(sizeof(ChannelGroupData) == 12, "group head");
    if (attributes >= 0)
        AddDataPointer(at + 4, attributes);
    for (size_t i = 0; i < children.size(); i++)
        AddDataPointer(at + 12 + (int)i * 4, children[i]);
    return at;
}
