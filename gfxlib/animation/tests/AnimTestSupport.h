// Test helpers of the animation library: images built with AnimImageWriter,
// loaded in place from pool memory, with the animation pool created around
// each test; poses of a few bones; the library's print lines captured.
#pragma once

#include "base/MemoryPool.h"
#include "base/bRef32.h"
#include "gfxlib/ZJGLPrint.h"
#include "gfxlib/animation/AnimChannel.h"
#include "gfxlib/animation/AnimDataCheck.h"
#include "gfxlib/animation/AnimMemoryPool.h"
#include "gfxlib/animation/AnimationBank.h"
#include "gfxlib/animation/ChannelGroup.h"
#include "gfxlib/animation/Skeleton.h"
#include "gfxlib/loader/DynamicLoader.h"
#include "tools/AnimImageWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// An image loaded in place from a 16-byte aligned pool block; unloaded and
// freed with the object.
class LoadedImage
{
public:
    explicit LoadedImage(const std::vector<uint8_t> &bytes) : Size((uint32_t)bytes.size())
    {
        Bytes = (uint8_t *)bMalloc((int)Size, ALLOC_ALIGN(16));
        std::memcpy(Bytes, bytes.data(), Size);
        Loader = new DynamicLoader(Bytes, Size, nullptr);
    }
    ~LoadedImage()
    {
        Loader->Unload();
        delete Loader;
        bFree(Bytes);
    }
    LoadedImage(const LoadedImage &) = delete;
    LoadedImage &operator=(const LoadedImage &) = delete;

    // The record of the first symbol of a type, null when none.
    template <typename T> T *First(const char *type) const
    {
        int32_t iterator = 0;
        uint32_t address = 0;
        return Loader->FindNextSymbolAddress(type, &iterator, &address) ? (T *)bRef32Decode(address) : nullptr;
    }
    const ZJGL::AnimationBank *Bank() const { return First<const ZJGL::AnimationBank>("AnimationBank"); }
    const ZJGL::Skeleton *Skeleton() const { return First<const ZJGL::Skeleton>("Skeleton"); }
    // The channel data written at a handle of AnimImageWriter.
    uint8_t *DataAt(int handle) const
    {
        for (int32_t i = 0; i < Loader->GetSymbolCount(); i++)
        {
            const DynamicSymbolInfo info = Loader->GetSymbol(i);
            if (info.Name != nullptr && std::strcmp(info.Name, "anim.data") == 0)
                return (uint8_t *)bRef32Decode(info.Address) + handle;
        }
        return nullptr;
    }

    uint8_t *Bytes;
    uint32_t Size;
    DynamicLoader *Loader;
};

// Each test runs with a fresh animation pool of the size the game uses.
class AnimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZJGL::CreateAnimMemoryPool(102400);
        mPrintHook = ZJGL::SetPrintHook(Capture);
        Printed().clear();
    }
    void TearDown() override
    {
        ZJGL::SetPrintHook(mPrintHook);
        ZJGL::DestroyAnimMemoryPools();
    }
    ZJGL::AnimMemoryPool *Pool() const { return ZJGL::GetCurrentAnimMemoryPool(); }

    static std::string &Printed()
    {
        static std::string text;
        return text;
    }

    // A one-clip bank "clip" whose group holds the given channels.
    static void AddGroupClip(AnimImageWriter *w, const std::vector<int> &children, uint16_t length = 0,
                             const char *bank = "Test")
    {
        w->AddBank(bank, {{"clip", w->AddGroup(children, length)}});
    }

    // The child objects of a clip's group (made on first use).
    static ZJGL::AnimChannel *ChildOf(ZJGL::AnimChannel *group, int index)
    {
        ZJGL::ChannelGroup *g = (ZJGL::ChannelGroup *)group;
        return g->MakeChildren() ? g->Children[index] : nullptr;
    }

private:
    static void Capture(int, const char *text) { Printed() += text; }
    ZJGL::PrintHook mPrintHook = nullptr;
};

// A test of channels loaded as the children of the group of a one-clip bank;
// the clip and the image live until the test ends or the next load.
class ClipTest : public AnimTest
{
protected:
    void TearDown() override
    {
        DestroyAnimChannel(mClip);
        for (ZJGL::AnimChannel *c : mExtra)
            DestroyAnimChannel(c);
        mImage.reset();
        AnimTest::TearDown();
    }
    // The clip of the channels.
    ZJGL::AnimChannel *LoadClip(AnimImageWriter *w, const std::vector<int> &channels)
    {
        DestroyAnimChannel(mClip);
        mClip = nullptr;
        mHandle = channels.empty() ? 0 : channels[0];
        AddGroupClip(w, channels);
        mImage.reset(new LoadedImage(w->Build()));
        mClip = ZJGL::AnimationBank::GetClipChannel(mImage->Bank(), 0);
        EXPECT_NE(mClip, nullptr);
        return mClip;
    }
    // The object of one channel (the clip's only child).
    ZJGL::AnimChannel *Load(AnimImageWriter *w, int channel)
    {
        return LoadClip(w, {channel}) != nullptr ? ChildOf(mClip, 0) : nullptr;
    }
    // A second object over the loaded channel, with a decoder of its own.
    ZJGL::AnimChannel *Fresh()
    {
        ZJGL::AnimChannel *c = ZJGL::AnimationBank::GetClipChannel(mImage->Bank(), 0);
        mExtra.push_back(c);
        return ChildOf(c, 0);
    }

    int mHandle = 0; // the first channel's data handle
    ZJGL::AnimChannel *mClip = nullptr;
    std::vector<ZJGL::AnimChannel *> mExtra;
    std::unique_ptr<LoadedImage> mImage;
};

// A pose of n bones, every float set to a marker value.
struct TestPose
{
    explicit TestPose(int bones, float fill = -99.0f) : Entries((size_t)bones)
    {
        for (ZJGL::PoseEntry &e : Entries)
        {
            float *f = (float *)&e;
            for (int k = 0; k < 12; k++)
                f[k] = fill;
        }
        Pose = ZJGL::MakePose(Entries.data(), bones);
    }
    float *Rotation(int bone) { return Entries[(size_t)bone].Rotation; }
    float *Translation(int bone) { return Entries[(size_t)bone].Translation; }

    std::vector<ZJGL::PoseEntry> Entries;
    ZJGL::AnimPose Pose;
};

// A bone at rest: unit scale, identity rotation, given parent and translation.
inline SkeletonBoneDesc RestBone(int32_t parent, float x = 0, float y = 0, float z = 0, int32_t mirror = -1)
{
    SkeletonBoneDesc b = {};
    b.Scale[0] = b.Scale[1] = b.Scale[2] = 1.0f;
    b.Parent = parent;
    b.Rotation[3] = 1.0f;
    b.Translation[0] = x;
    b.Translation[1] = y;
    b.Translation[2] = z;
    b.Mirror = mirror;
    b.XFactor = 1.0f;
    for (int k = 0; k < 4; k++)
        b.InverseBind[k * 5] = 1.0f;
    return b;
}

#define EXPECT_QUAT_NEAR(q, x, y, z, w, eps)                                                                      \
    do                                                                                                            \
    {                                                                                                             \
        EXPECT_NEAR((q)[0], (x), (eps));                                                                          \
        EXPECT_NEAR((q)[1], (y), (eps));                                                                          \
        EXPECT_NEAR((q)[2], (z), (eps));                                                                          \
        EXPECT_NEAR((q)[3], (w), (eps));                                                                          \
    } while (0)

using ZJGL::AnimChannel;
