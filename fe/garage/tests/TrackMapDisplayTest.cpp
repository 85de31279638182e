// The track map display over real bundles read from a data folder: one map loading at a time, a
// load that arrives for a map no longer wanted thrown away before the wanted one loads, the first
// view of a map kept, a map without a window shown whole at once, a new map resting whole for half
// a second and ending exactly on its window, the zoom-in flag jumping there, the track record
// standing in for the view, never more than two map bundles resident, and everything unloaded when
// the display goes (a load in flight waited for).
#include "fe/garage/TrackMapDisplay.h"

#include "base/FEHashFormat.h"
#include "base/files/QueuedFile.h"
#include "base/files/ReadWait.h"
#include "base/files/ResourceFile.h"
#include "base/files/tests/SilentDevice.h"
#include "base/files/tests/TestDataFolder.h"
#include "feng/FEObject.h"
#include "feng/FEPackage.h"
#include "feng/screens/FEngFunctions.h"
#include "render/packs/TextureInfo.h"
#include "runstate/FrameClock.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/BundleWriter.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoTrackMap.h"
#include "world/TrackInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace
{

const float kFrame = 0.05f;

struct Uvs
{
    float Left, Top, Right, Bottom;
};

class TrackMapDisplayTest : public ::testing::Test
{
  protected:
    TestDataFolder Data;
    FEObject *Image = nullptr;
    float SavedTimeStep = 0.0f;

    void SetUp() override
    {
        ASSERT_TRUE(Data.Create("trackmap"));
        InitQueuedFiles();
        InitResourceFiles();
        for (int number : {1, 2, 3})
            WriteMap(number);
        Image = FECreateObject(FE_OBJECT_IMAGE, 84);
        Image->Flags |= FE_OBJ_HIDDEN;
        SavedTimeStep = TheFrameClock.TimeStep;
        TheFrameClock.TimeStep = kFrame;
    }
    void TearDown() override
    {
        TheFrameClock.TimeStep = SavedTimeStep;
        FEDestroyObject(Image);
        ClearResourceFiles();
    }

    // A small bundle standing for a map (padding of a size of its own, which loads as nothing).
    void WriteMap(int number)
    {
        ChunkWriter w;
        w.AddPadding(16 * (size_t)number);
        ByteWriter out;
        WriteBundle(w.Bytes().Data(), w.Bytes().Size(), BUNDLE_PLAIN, &out);
        const std::string name = FileName(number);
        ASSERT_TRUE(Data.Write(name.c_str(), out.Bytes().data(), out.Bytes().size()));
    }
    static std::string FileName(int number) { return "TRACKS\\TRACKMAP" + std::to_string(number) + ".bin"; }
    static bool Resident(int number) { return FindResourceFile(FileName(number).c_str()) != nullptr; }

    // The resource service between two frames, on a quick disk: the bundle in flight (the display
    // has one at most) is read and finished, calling its owner back.
    static void Service()
    {
        ASSERT_TRUE(bWaitForReads([](void *) { return IsResourceLoadingIdle(); }, nullptr, READ_WAIT_BUNDLES, "test"));
    }
    static void Frame(TrackMapDisplay &d)
    {
        d.Update();
        Service();
    }
    // Frames until the wanted map is shown; false when it is not within 20.
    static bool FramesUntilShown(TrackMapDisplay &d)
    {
        for (int i = 0; i < 20 && !(d.Shown != 0 && d.Shown == d.Wanted); i++)
            Frame(d);
        return d.Shown != 0 && d.Shown == d.Wanted;
    }
    Uvs ImageUvs() const
    {
        const float *ul = Image->PropFloats(FE_PROP_UPPER_LEFT, 2), *lr = Image->PropFloats(FE_PROP_LOWER_RIGHT, 2);
        return {ul[0], ul[1], lr[0], lr[1]};
    }
    static TrackMapView View(int number, float left, float top, float size, bool zoomIn = false)
    {
        TrackMapView v;
        v.MapNumber = number;
        v.WindowLeft = left;
        v.WindowTop = top;
        v.WindowSize = size;
        v.ZoomIn = zoomIn ? 1 : 0;
        return v;
    }
};

void ExpectUvs(const Uvs &got, float left, float top, float right, float bottom, const char *what)
{
    EXPECT_NEAR(got.Left, left, 1e-5f) << what;
    EXPECT_NEAR(got.Top, top, 1e-5f) << what;
    EXPECT_NEAR(got.Right, right, 1e-5f) << what;
    EXPECT_NEAR(got.Bottom, bottom, 1e-5f) << what;
}

TEST_F(TrackMapDisplayTest, AMapAskedForDuringAnotherLoadWaitsAndTheStaleLoadIsThrownAway)
{
    TrackMapDisplay d(Image);
    const TrackMapView a = View(1, 0, 0, 0), b = View(2, 0, 0, 0);
    d.Select(&a);
    d.Update();
    EXPECT_EQ(d.Loading, 1);
    EXPECT_TRUE(Resident(1));
    d.Select(&b);
    EXPECT_EQ(d.Wanted, 2);
    d.Update();
    EXPECT_FALSE(Resident(2)) << "one map loads at a time";
    Service();   // map 1 arrives
    EXPECT_EQ(d.Loaded, 1);
    d.Update();
    EXPECT_FALSE(Resident(1)) << "map 1 is no longer wanted: unloaded";
    EXPECT_EQ(d.Shown, 0);
    EXPECT_TRUE(FEngIsObjectVisible(Image) == false) << "nothing is shown for a stale map";
    EXPECT_EQ(d.Loading, 2);
    EXPECT_TRUE(Resident(2));
    Service();
    d.Update();
    EXPECT_EQ(d.Shown, 2);
    EXPECT_EQ(d.ShownFile, FindResourceFile(FileName(2).c_str()));
    EXPECT_TRUE(FEngIsObjectVisible(Image));
    EXPECT_EQ(FEngGetTextureHash(Image), FEHashFormat("TRACKMAP%d", 2));
}

TEST_F(TrackMapDisplayTest, TheSameMapTwiceKeepsTheFirstWindow)
{
    TrackMapDisplay d(Image);
    const TrackMapView first = View(1, 100, 50, 256), second = View(1, 0, 0, 64);
    d.Select(&first);
    d.Select(&second);
    EXPECT_EQ(d.View, &first);
    ASSERT_TRUE(FramesUntilShown(d));
    d.Select(&second);
    EXPECT_EQ(d.View, &first);
    for (int i = 0; i < 30; i++)
        Frame(d);
    ExpectUvs(ImageUvs(), 100 / 512.0f, 50 / 512.0f, 356 / 512.0f, 306 / 512.0f, "the first view's window");
}

TEST_F(TrackMapDisplayTest, AViewWithoutAWindowShowsTheWholeMapAtOnceAndStaysSo)
{
    TrackMapDisplay d(Image);
    const TrackMapView whole = View(1, 100, 50, 0);
    d.Select(&whole);
    ASSERT_TRUE(FramesUntilShown(d));
    ExpectUvs(ImageUvs(), 0, 0, 1, 1, "shown");
    EXPECT_FALSE(d.Zoom.IsSet());
    for (int i = 0; i < 40; i++)
        Frame(d);
    ExpectUvs(ImageUvs(), 0, 0, 1, 1, "two seconds on");
}

// The zoom over frames of 0.05 s: the frame that shows the map counts the first 0.05 s, so the
// time left is 0.95 s - 0.05 s a frame after; whole while more than 0.5 s is left, then
// a = sin((1 - s / 0.5) pi / 2) of the way to the window, landing on it as the timer runs out.
TEST_F(TrackMapDisplayTest, ANewMapRestsWholeForHalfASecondThenClosesInOnItsWindow)
{
    TrackMapDisplay d(Image);
    const TrackMapView v = View(1, 100, 50, 256);
    d.Select(&v);
    ASSERT_TRUE(FramesUntilShown(d));
    // Frames until the display shows the map: the last of them showed it and counted 0.05 s.
    float left = 1.0f - kFrame;
    EXPECT_NEAR(d.Zoom.GetSeconds(), left, 1e-3f);
    while (left - kFrame > 0.5f + 1e-4f)
    {
        Frame(d);
        left -= kFrame;
        ExpectUvs(ImageUvs(), 0, 0, 1, 1, "resting whole");
    }
    float previous = 0.0f;
    int closing = 0;
    while (d.Zoom.IsSet())
    {
        Frame(d);
        left -= kFrame;
        if (!d.Zoom.IsSet()) break;
        const float s = d.Zoom.GetSeconds();
        const float a = std::sin((1.0f - s / 0.5f) * 1.5707963f);
        const Uvs uv = ImageUvs();
        EXPECT_NEAR(uv.Left, a * 100 / 512.0f, 2e-4f) << s;
        EXPECT_NEAR(uv.Right, (a * 100 + 512 - a * 256) / 512.0f, 2e-4f) << s;
        EXPECT_GE(uv.Left, previous) << "closing in, never back";
        previous = uv.Left;
        closing++;
    }
    EXPECT_GE(closing, 8);
    ExpectUvs(ImageUvs(), 100 / 512.0f, 50 / 512.0f, 356 / 512.0f, 306 / 512.0f, "the zoom ends on the window");
}

TEST_F(TrackMapDisplayTest, ZoomPositionsMapTheWindowToTextureCorners)
{
    TrackMapDisplay d(Image);
    const TrackMapView v = View(1, 100, 50, 256);
    d.Select(&v);
    const float a = std::sin(0.5f * 1.5707963f);
    const struct
    {
        float T;
        float Left, Top, Right, Bottom;
    } cases[] = {
        {0.0f, 0, 0, 1, 1},
        {1.0f, 100 / 512.0f, 50 / 512.0f, 356 / 512.0f, 306 / 512.0f},
        {0.5f, a * 100 / 512, a * 50 / 512, (a * 100 + 512 - a * 256) / 512, (a * 50 + 512 - a * 256) / 512},
    };
    for (const auto &c : cases)
    {
        Image->Flags &= ~FE_OBJ_DIRTY;
        d.ApplyZoom(c.T);
        ExpectUvs(ImageUvs(), c.Left, c.Top, c.Right, c.Bottom, std::to_string(c.T).c_str());
        EXPECT_NE(Image->Flags & FE_OBJ_DIRTY, 0u) << "the image is marked changed";
    }
}

TEST_F(TrackMapDisplayTest, TheZoomInFlagShowsTheWindowAtOnce)
{
    TrackMapDisplay d(Image);
    const TrackMapView v = View(1, 64, 128, 128, true);
    d.Select(&v);
    ASSERT_TRUE(FramesUntilShown(d));
    ExpectUvs(ImageUvs(), 64 / 512.0f, 128 / 512.0f, 192 / 512.0f, 256 / 512.0f, "shown");
    EXPECT_FALSE(d.Zoom.IsSet());
    EXPECT_EQ(d.Snap, 0) << "the snap is taken by the same update";
}

TEST_F(TrackMapDisplayTest, ATrackRecordStandsInForTheViewsNumberAndWindow)
{
    TrackInfo track{};
    track.TrackNumber = 3;
    track.MapWindowLeft = 32;
    track.MapWindowTop = 16;
    track.MapWindowSize = 480;
    track.MapZoomIn = 1;
    TrackMapView v = View(1, 100, 50, 0);
    v.Track = &track;
    TrackMapDisplay d(Image);
    d.Select(&v);
    EXPECT_EQ(d.Wanted, 3);
    ASSERT_TRUE(FramesUntilShown(d));
    EXPECT_EQ(FEngGetTextureHash(Image), FEHashFormat("TRACKMAP%d", 3));
    ExpectUvs(ImageUvs(), 32 / 512.0f, 16 / 512.0f, 1.0f, 496 / 512.0f, "the record's window");
}

// Selections every few frames, sometimes while a load is in flight, sometimes back to the shown
// map: never more than two map bundles at once, and the last selection ends up shown.
TEST_F(TrackMapDisplayTest, AtMostTwoMapBundlesAreResident)
{
    TrackMapDisplay d(Image);
    const TrackMapView views[3] = {View(1, 0, 0, 256), View(2, 0, 0, 256), View(3, 0, 0, 256)};
    const int picks[] = {0, 1, 2, 1, 1, 0, 2, 2, 0, 1, 0, 2};
    int frame = 0, most = 0;
    for (int pick : picks)
    {
        d.Select(&views[pick]);
        for (int i = 0; i < 1 + frame % 3; i++, frame++)
        {
            d.Update();
            most = std::max(most, CountResourceFiles(RESOURCE_CATEGORY_FRONTEND));
            Service();
            most = std::max(most, CountResourceFiles(RESOURCE_CATEGORY_FRONTEND));
        }
    }
    ASSERT_TRUE(FramesUntilShown(d));
    EXPECT_EQ(d.Shown, 3);
    EXPECT_EQ(most, 2);
    Frame(d);
    EXPECT_EQ(CountResourceFiles(RESOURCE_CATEGORY_FRONTEND), 1) << "the replaced map is released";
}

TEST_F(TrackMapDisplayTest, TheDisplayUnloadsItsBundlesWhenItGoesEvenWithALoadInFlight)
{
    const TrackMapView a = View(1, 0, 0, 0), b = View(2, 0, 0, 0);
    {
        TrackMapDisplay d(Image);
        d.Select(&a);
        ASSERT_TRUE(FramesUntilShown(d));
        d.Select(&b);
        d.Update();
        ASSERT_EQ(d.Loading, 2);
        EXPECT_EQ(CountResourceFiles(RESOURCE_CATEGORY_FRONTEND), 2);
    }
    EXPECT_EQ(CountResourceFiles(RESOURCE_CATEGORY_FRONTEND), 0);
    EXPECT_TRUE(IsResourceLoadingIdle());
    {
        TrackMapDisplay d(Image);
        d.Select(&a);
        ASSERT_TRUE(FramesUntilShown(d));
        d.Select(&b);
        ASSERT_TRUE(FramesUntilShown(d));
        ASSERT_NE(d.ReleaseFile, nullptr) << "map 1 waits for the next update to go";
    }
    EXPECT_EQ(CountResourceFiles(RESOURCE_CATEGORY_FRONTEND), 0);
}

// A display that goes while its map's read never answers gives up waiting; the load, finished
// once the device answers at last, no longer calls back into the display's memory.
TEST_F(TrackMapDisplayTest, ADisplayGoneWhileItsReadStallsIsNotCalledBackLater)
{
    SilentDevice device("TRACKMAP9.bin", 4096);
    // Whatever the test's end, the device answers and goes, and the waits are as they were.
    struct Restore
    {
        SilentDevice &Device;
        int Index;
        ~Restore()
        {
            SysRemoveSearchPath("silent:");
            PlatformEventSet(Device.Gate);
            bSetReadStallLimit(0);
            bSetReadStallClock(nullptr);
            bClearReadStall();
            bWaitForReads([](void *) { return IsResourceLoadingIdle(); }, nullptr, READ_WAIT_BUNDLES, "test");
            if (Index > 0) SysRemoveDevice(Index);
        }
    } restore{device, SysAddDevice(&device)};
    ASSERT_GT(restore.Index, 0);
    ASSERT_TRUE(SysAddSearchPath("silent:", true));
    bSetReadStallClock(SilentDevice::StallClock);
    bSetReadStallLimit(200);
    alignas(TrackMapDisplay) unsigned char memory[sizeof(TrackMapDisplay)];
    TrackMapDisplay *d = new (memory) TrackMapDisplay(Image);
    const TrackMapView v = View(9, 0, 0, 0);
    d->Select(&v);
    d->Update();
    ResourceFile *stalled = d->LoadingFile;
    ASSERT_NE(stalled, nullptr);
    testing::internal::CaptureStdout();
    d->~TrackMapDisplay();
    std::memset(memory, 0xA5, sizeof(memory));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(stalled->Abandoned, 1) << "the unload gave up on the stalled read";

    // The device answers at last (with a failure): the bundle finishes without a call back.
    SysRemoveSearchPath("silent:");
    PlatformEventSet(device.Gate);
    bSetReadStallLimit(0);
    bSetReadStallClock(nullptr);
    bClearReadStall();
    Service();
    for (unsigned char b : memory)
        ASSERT_EQ(b, 0xA5) << "the finished load wrote into the gone display";
    UnloadResourceFile(stalled);
    EXPECT_EQ(CountResourceFiles(RESOURCE_CATEGORY_FRONTEND), 0);
}

// The demo's map of the listed circuit through the game's chunk loaders: once shown, the image's
// texture is the bundle's texture, and it goes with the display.
TEST_F(TrackMapDisplayTest, TheShownMapsTextureIsTheOneItsBundleLoaded)
{
    InstallChunkLoaderTable();
    const std::vector<uint8_t> bundle = BuildTrackMapBundle(4021, DrawDemoTrackMapTexels(true));
    ASSERT_TRUE(Data.Write("TRACKS\\TRACKMAP4021.bin", bundle.data(), bundle.size()));
    const TrackMapView v = View(4021, 0, 0, 0);
    {
        TrackMapDisplay d(Image);
        d.Select(&v);
        ASSERT_TRUE(FramesUntilShown(d));
        const TextureInfo *texture = eFindTextureInfo(FEngGetTextureHash(Image));
        ASSERT_NE(texture, nullptr) << "TRACKMAP4021 is loaded under the hash the image shows";
        EXPECT_EQ(texture->Width, DEMO_MAP_TEXELS);
    }
    EXPECT_EQ(eFindTextureInfo(FEHashFormat("TRACKMAP%d", 4021)), nullptr) << "unloaded with the display";
}

TEST_F(TrackMapDisplayTest, NullAndRepeatedSelectionsChangeNothing)
{
    TrackMapDisplay d(Image);
    d.Select(nullptr);
    d.Update();
    EXPECT_EQ(d.Wanted, 0);
    EXPECT_EQ(CountResourceFiles(RESOURCE_CATEGORY_FRONTEND), 0) << "nothing wanted, nothing loads";
    const TrackMapView none = View(0, 0, 0, 0);
    d.Select(&none);
    EXPECT_EQ(d.View, nullptr) << "map 0 is no map";
    d.Update();
    EXPECT_EQ(CountResourceFiles(RESOURCE_CATEGORY_FRONTEND), 0);
}

} // namespace
