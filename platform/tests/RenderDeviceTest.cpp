// The render device's Direct3D rules on the recording backend: resets and
// the default pool, object lifetimes, refused calls, injected failures,
// configurable adapters, memory surfaces and the test frame's log.

#include <gtest/gtest.h>

#include "platform/RenderDevice.h"
#include "platform/RenderRecord.h"
#include "platform/tests/RenderTestFrame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

// Fixture that holds one recording device for a test. Opening is left to the test, which can thus
// pick its configuration and size, and TearDown expects a count of zero objects left alive, so a
// test has to release what it created or fetched.
class RenderDevice_ : public ::testing::Test
{
protected:
    // A failed assertion leaves only this function, so Device is still null when the calling test
    // goes on.
    void Open(const RenderRecordConfig &config = RenderRecordConfig(), uint32_t width = 64, uint32_t height = 64)
    {
        ASSERT_TRUE(RenderTestOpen(&Context, RenderCreateRecordSystem(config), width, height))
            << RenderLastMessage();
        Device = Context.Device;
    }

    void TearDown() override
    {
        // Without a device the count is skipped, so a failed Open is not reported a second time as
        // a leak.
        if (Context.Device)
        {
            EXPECT_EQ(RenderTestClose(&Context), 0u) << "objects were left alive";
        }
    }

    std::string Log() { return RenderRecordLog(Context.System); }
    // Counts how often a text occurs in the log so far. The tests use it to prove that a call was
    // logged, or that a refused one was not.
    size_t Count(const std::string &text)
    {
        // One copy is searched throughout, so the positions found stay valid.
        std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) n++;
        return n;
    }

    RenderTestContext Context;
    // Borrowed from Context, which closes it; tests do not release it.
    RenderDevice *Device = nullptr;
};

TEST_F(RenderDevice_, ResetIsRefusedWhileADefaultPoolTextureLivesAndSucceedsOnceItIsReleased)
{
    Open();
    // Size and format are given in full, and the size differs from the 64x64 of Open, so a reset
    // that took effect shows in the log and the viewport.
    RenderPresentParameters p = {};
    p.BackBufferWidth = 128;
    p.BackBufferHeight = 96;
    p.BackBufferFormat = RENDER_FMT_A8R8G8B8;
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = RENDER_FMT_D24S8;

    RenderTexture *target = nullptr, *managed = nullptr;
    ASSERT_EQ(Device->CreateTexture(32, 32, 1, RENDER_USAGE_RENDERTARGET, RENDER_FMT_A8R8G8B8, RENDER_POOL_DEFAULT,
                                    &target),
              RENDER_OK);
    ASSERT_EQ(Device->CreateTexture(32, 32, 0, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &managed), RENDER_OK);
    EXPECT_EQ(Device->Reset(&p), RENDER_ERR_INVALIDCALL);
    target->Release();
    RenderSurface *back = nullptr;
    // Fetching the back buffer adds a reference that the caller must give back. Until then it
    // blocks a reset just as the default-pool texture did.
    ASSERT_EQ(Device->GetBackBuffer(0, 0, RENDER_BACKBUFFER_TYPE_MONO, &back), RENDER_OK);
    EXPECT_EQ(Device->Reset(&p), RENDER_ERR_INVALIDCALL) << "the back buffer is still referenced";
    back->Release();
    ASSERT_EQ(Device->Reset(&p), RENDER_OK) << "managed textures survive a reset";
    EXPECT_NE(Log().find("Reset 128x96 A8R8G8B8"), std::string::npos);

    RenderViewport viewport;
    // A reset also sets the viewport to the whole new back buffer, so a viewport set before it
    // does not survive.
    Device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 128u);
    EXPECT_EQ(viewport.Height, 96u);
    // Zero levels asked for the full chain: 32, 16, 8, 4, 2 and 1 make six, and the reset left
    // them in place.
    EXPECT_EQ(managed->GetLevelCount(), 6u);
    managed->Release();
}

TEST_F(RenderDevice_, FaceSurfacesHoldTheirCubeAndTheLastReleaseFreesIt)
{
    Open();
    RenderCubeTexture *cube = nullptr;
    ASSERT_EQ(Device->CreateCubeTexture(16, 1, RENDER_USAGE_RENDERTARGET, RENDER_FMT_A8R8G8B8, RENDER_POOL_DEFAULT,
                                        &cube),
              RENDER_OK);
    RenderSurface *faces[6];
    for (uint32_t face = 0; face < 6; face++)
    {
        // A face taken adds a reference to the cube as a whole: 1 from the creation and 6 from the
        // faces make 7, so the cube's own release below returns 6.
        ASSERT_EQ(cube->GetCubeMapSurface(face, 0, &faces[face]), RENDER_OK);
        EXPECT_EQ(faces[face]->Face, face);
    }
    // The creation reference goes: the faces alone hold the cube.
    EXPECT_EQ(cube->Release(), 6u);
    EXPECT_EQ(Count("release #"), 0u);
    // The device now holds face 3 by itself, which keeps the whole cube alive when the callers'
    // six references are gone.
    EXPECT_EQ(Device->SetRenderTarget(0, faces[3]), RENDER_OK);
    for (uint32_t face = 0; face < 6; face++) faces[face]->Release();
    EXPECT_EQ(Count("release #"), 0u) << "the device still draws into a face";
    RenderSurface *back = nullptr;
    Device->GetBackBuffer(0, 0, RENDER_BACKBUFFER_TYPE_MONO, &back);
    // Setting another target drops the device's hold on face 3, the last one on the cube. The log
    // then shows a single release for the cube and none for its faces.
    Device->SetRenderTarget(0, back);
    back->Release();
    EXPECT_EQ(Count("release #"), 1u);
}

TEST_F(RenderDevice_, BoundObjectsOutliveTheirCallersReferencesUntilUnbound)
{
    Open();
    RenderTexture *texture = nullptr;
    ASSERT_EQ(Device->CreateTexture(8, 8, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &texture), RENDER_OK);
    Device->SetTexture(2, texture);
    // The returned count covers the callers' references and not the binding, so it reads 0 while
    // stage 2 still keeps the texture alive.
    EXPECT_EQ(texture->Release(), 0u);
    RenderBaseTexture *bound = nullptr;
    // Fetching the bound texture gives the caller a new reference, even though the count had
    // already reached 0; it has to be released like any other.
    ASSERT_EQ(Device->GetTexture(2, &bound), RENDER_OK);
    EXPECT_EQ(bound, texture);
    bound->Release();
    EXPECT_EQ(Count("release #"), 0u);
    // Clearing the stage removes the last hold, and this is the moment the texture is freed.
    Device->SetTexture(2, nullptr);
    EXPECT_EQ(Count("release #"), 1u);
}

TEST_F(RenderDevice_, RefusedCallsReturnInvalidCallAndChangeNothing)
{
    Open();
    RenderTexture *texture = nullptr;
    EXPECT_EQ(Device->CreateTexture(8, 8, 1, 0, RENDER_FMT_R5G6B5, RENDER_POOL_MANAGED, &texture),
              RENDER_ERR_INVALIDCALL);
    // The message names the refused format, so a caller can report the cause and not just the
    // code.
    EXPECT_NE(std::string(RenderLastMessage()).find("R5G6B5"), std::string::npos);
    EXPECT_EQ(texture, nullptr);

    // A default-pool target cannot be locked; a managed texture can, once.
    ASSERT_EQ(Device->CreateTexture(8, 8, 1, RENDER_USAGE_RENDERTARGET, RENDER_FMT_A8R8G8B8, RENDER_POOL_DEFAULT,
                                    &texture),
              RENDER_OK);
    RenderLockedRect locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), RENDER_ERR_INVALIDCALL);
    texture->Release();
    ASSERT_EQ(Device->CreateTexture(8, 8, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &texture), RENDER_OK);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), RENDER_OK);
    // The level is still locked from the line above, and a second lock of it is refused until
    // UnlockRect.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), RENDER_ERR_INVALIDCALL);
    // The edges are left, top, right and bottom, the last two exclusive. On an 8x8 level the
    // bottom of 8 just fits, while the right edge of 9 is one too far.
    RenderRect outside = {4, 4, 9, 8};
    // Unlocked first, so that the refusal below comes from the rectangle and not from the lock
    // still being held.
    texture->UnlockRect(0);
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), RENDER_ERR_INVALIDCALL);
    texture->Release();

    // Draws: outside a scene, and reading past the end of a buffer.
    RenderVertexBuffer *vb = nullptr;
    RenderIndexBuffer *ib = nullptr;
    // Room for exactly four vertices of 24 bytes, numbered 0 to 3; the draws below are measured
    // against this limit.
    ASSERT_EQ(Device->CreateVertexBuffer(4 * 24, 0, 0, RENDER_POOL_MANAGED, &vb), RENDER_OK);
    ASSERT_EQ(Device->CreateIndexBuffer(6 * 2, 0, RENDER_FMT_INDEX16, RENDER_POOL_MANAGED, &ib), RENDER_OK);
    uint16_t *indices = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, (void **)&indices, 0), RENDER_OK);
    // Two triangles, (0, 1, 2) and (2, 1, 4). The 4 is one past the last vertex on purpose, so the
    // first triangle can be drawn and the second cannot.
    const uint16_t values[6] = {0, 1, 2, 2, 1, 4};
    std::memcpy(indices, values, sizeof(values));
    ib->Unlock();
    Device->SetVertexDeclaration(Context.Declaration);
    Device->SetStreamSource(0, vb, 0, 24);
    Device->SetIndices(ib);
    // Vertices 0 to 2 are all there, so the missing BeginScene is the reason for this refusal.
    EXPECT_EQ(Device->DrawPrimitive(RENDER_PT_TRIANGLELIST, 0, 1), RENDER_ERR_INVALIDCALL);
    ASSERT_EQ(Device->BeginScene(), RENDER_OK);
    // Base is added to the indices, Start is the first index read and Count the number of
    // triangles. Start 3 with two triangles would read indices 3 to 8 of six. Base 1 turns 0, 1, 2
    // into 1, 2, 3, which fits; base -1 turns index 0 into -1, which does not.
    const struct
    {
        int32_t Base;
        uint32_t Start, Count;
        RenderResult Expected;
    } kIndexed[] = {{0, 0, 1, RENDER_OK},
                    {0, 0, 2, RENDER_ERR_INVALIDCALL},   // index 4 of a four-vertex buffer
                    {0, 3, 2, RENDER_ERR_INVALIDCALL},   // indices past the index buffer
                    {1, 0, 1, RENDER_OK},
                    {2, 0, 1, RENDER_ERR_INVALIDCALL},   // base vertex moves index 2 past the end
                    {-1, 0, 1, RENDER_ERR_INVALIDCALL}};
    for (const auto &c : kIndexed)
        EXPECT_EQ(Device->DrawIndexedPrimitive(RENDER_PT_TRIANGLELIST, c.Base, 0, 4, c.Start, c.Count), c.Expected)
            << "base " << c.Base << " start " << c.Start << " count " << c.Count;
    // A strip of two triangles takes four vertices: from 1 it would need 1 to 4, one too many, and
    // from 0 it needs 0 to 3.
    EXPECT_EQ(Device->DrawPrimitive(RENDER_PT_TRIANGLESTRIP, 1, 2), RENDER_ERR_INVALIDCALL);
    EXPECT_EQ(Device->DrawPrimitive(RENDER_PT_TRIANGLESTRIP, 0, 2), RENDER_OK);
    Device->EndScene();
    // Refused draws leave no line in the log: of six indexed draws the two accepted ones show, and
    // of three plain draws the one.
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 2u);
    EXPECT_EQ(Count("DrawPrimitive "), 1u);
    // The device holds bound buffers too, so they are unbound before the releases below can free
    // them.
    Device->SetStreamSource(0, nullptr, 0, 0);
    Device->SetIndices(nullptr);
    vb->Release();
    ib->Release();
}

TEST_F(RenderDevice_, ClearsCopiesAndLocksWorkOnMemorySurfaces)
{
    Open();
    ASSERT_EQ(Device->BeginScene(), RENDER_OK);
    // No rectangles means the whole target; the second clear then covers just its corner.
    Device->Clear(0, nullptr, RENDER_CLEAR_TARGET, 0xFF336699, 1.0f, 0);
    // Right and bottom are exclusive: columns 0 to 7 and rows 0 to 3 change. Pixel (7, 3) is the
    // last one inside, and (8, 3) still has the first colour.
    const RenderRect corner = {0, 0, 8, 4};
    Device->Clear(1, &corner, RENDER_CLEAR_TARGET, 0x80FF0000, 1.0f, 0);
    Device->EndScene();
    ImageData image;
    ASSERT_TRUE(RenderTestReadBack(Device, nullptr, &image));
    // The alpha of 0x80 is stored as given; a clear writes its colour and does not blend it.
    EXPECT_EQ(RenderTestPixel(image, 0, 0), 0x80FF0000u);
    EXPECT_EQ(RenderTestPixel(image, 7, 3), 0x80FF0000u);
    EXPECT_EQ(RenderTestPixel(image, 8, 3), 0xFF336699u);
    EXPECT_EQ(RenderTestPixel(image, 63, 63), 0xFF336699u);
}

// The recording device keeps the masked clear's pixels as the GL device draws them.
TEST_F(RenderDevice_, AMaskedClearWritesOnlyItsChannelsAndOnlyInsideTheViewport)
{
    Open();
    for (const MaskedClearCase &c : kMaskedClearCases)
    {
        ASSERT_TRUE(RenderTestMaskedClear(Device, c.Mask));
        ImageData image;
        ASSERT_TRUE(RenderTestReadBack(Device, nullptr, &image));
        // Spots inside the viewport show the masked result and those outside the base colour, so a
        // clear that ignores either the mask or the viewport fails here.
        for (const RenderTestSpot &p : kMaskedClearSpots)
            EXPECT_EQ(RenderTestPixel(image, p.X, p.Y), p.Inside ? c.Inside : kMaskedClearBase)
                << "mask " << c.Mask << " at " << p.X << ", " << p.Y;
    }
    EXPECT_NE(Log().find("ClearMasked channels 0x8 color 0x11223344"), std::string::npos);
    // The four channels take the bits 1, 2, 4 and 8, so 15 is the largest mask and 16 has a bit
    // that belongs to none.
    EXPECT_EQ(Device->ClearMasked(16, kMaskedClearColour), RENDER_ERR_INVALIDCALL) << "no such channel";
}

TEST_F(RenderDevice_, DiscardLocksHandOutAFreshRangeAndTheLogNamesIt)
{
    Open();
    RenderVertexBuffer *vb = nullptr;
    ASSERT_EQ(Device->CreateVertexBuffer(96, RENDER_USAGE_DYNAMIC | RENDER_USAGE_WRITEONLY, 0, RENDER_POOL_DEFAULT,
                                         &vb),
              RENDER_OK);
    uint8_t *bytes = nullptr;
    // Offset and size of 0 lock the whole buffer, so all 96 bytes can be filled with a value to
    // look for later.
    ASSERT_EQ(vb->Lock(0, 0, (void **)&bytes, 0), RENDER_OK);
    std::memset(bytes, 7, 96);
    vb->Unlock();
    // A discard gives up the old contents of the whole buffer even though just 48 bytes are
    // locked; the caller must write whatever it means to draw.
    ASSERT_EQ(vb->Lock(0, 48, (void **)&bytes, RENDER_LOCK_DISCARD), RENDER_OK);
    EXPECT_NE(bytes[0], 7) << "old contents after a discard";
    vb->Unlock();
    // The log gives the range as offset+size, followed by the kind of lock.
    EXPECT_NE(Log().find(" 0+48 discard"), std::string::npos);
    vb->Release();
}

struct InjectedCase
{
    const char *Name;
    RenderRecordConfig Config;
};

TEST(RenderRecord, DeviceCreationAndResetFailWhenAsked)
{
    RenderRecordConfig config;
    // Attempts count from 1. The first device creation fails, and so do resets 1 and 2, as
    // FailResetCount runs on from FailResetAttempt.
    config.FailCreateAttempt = 1;
    config.FailResetAttempt = 1;
    config.FailResetCount = 2;
    RenderTestContext c;
    EXPECT_FALSE(RenderTestOpen(&c, RenderCreateRecordSystem(config), 32, 32));
    // A failed open leaves its window and system in the context. The window is destroyed here and
    // cleared, so the context can be opened again with a new one.
    PlatformDestroyWindow(c.Window);
    c.Window = nullptr;
    RenderSystem *system = c.System;
    // The attempts are counted by the system, so the same one must serve the second open. The
    // extra reference keeps it alive while RenderTestClose gives up the context's own.
    system->AddRef();
    RenderTestClose(&c);
    ASSERT_TRUE(RenderTestOpen(&c, system, 32, 32)) << "the second attempt succeeds";
    RenderPresentParameters p = {};
    p.BackBufferFormat = RENDER_FMT_X8R8G8B8;
    p.BackBufferWidth = 32;
    p.BackBufferHeight = 32;
    EXPECT_EQ(c.Device->Reset(&p), RENDER_ERR_OUTOFVIDEOMEMORY);
    // A failed reset does not return the device to its former state: it stays unusable and reports
    // that it needs a reset until one succeeds.
    EXPECT_EQ(c.Device->TestCooperativeLevel(), RENDER_ERR_DEVICENOTRESET);
    EXPECT_EQ(c.Device->Reset(&p), RENDER_ERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(c.Device->Reset(&p), RENDER_OK);
    EXPECT_EQ(c.Device->TestCooperativeLevel(), RENDER_OK);
    EXPECT_EQ(RenderTestClose(&c), 0u);
}

TEST(RenderRecord, LostAndNotResetFollowTheFramesAsked)
{
    // Frames count from 0. With {2, 2, 0} frames 0 and 1 are fine, 2 and 3 are lost, and from 4 on
    // the device waits for a reset. A first frame of 0 switches a setting off: {0, 1, 3} never
    // loses the device, and it needs a reset from frame 3.
    const struct
    {
        uint32_t Lost, LostFrames, NotReset;
        const char *Expected; // per frame: o ok, l lost, n not reset
    } kCases[] = {
        {2, 2, 0, "oollnn"},
        {0, 1, 3, "ooonnn"},
        {1, 1, 0, "olnnnn"},
    };
    for (const auto &k : kCases)
    {
        RenderRecordConfig config;
        config.LostFromFrame = k.Lost;
        config.LostFrames = k.LostFrames;
        config.NotResetFromFrame = k.NotReset;
        RenderTestContext c;
        ASSERT_TRUE(RenderTestOpen(&c, RenderCreateRecordSystem(config), 32, 32));
        std::string seen;
        for (int frame = 0; frame < 6; frame++)
        {
            // Asked before Present, because Present ends the frame and moves the device on to the
            // state of the next one.
            RenderResult r = c.Device->TestCooperativeLevel();
            seen += r == RENDER_OK ? 'o' : r == RENDER_ERR_DEVICELOST ? 'l' : r == RENDER_ERR_DEVICENOTRESET ? 'n' : '?';
            RenderResult present = c.Device->Present();
            // Present does not tell the two bad states apart: a device that merely awaits its
            // reset answers as lost too. TestCooperativeLevel has to be asked for the difference.
            EXPECT_EQ(present, r == RENDER_OK ? RENDER_OK : RENDER_ERR_DEVICELOST) << "frame " << frame;
        }
        EXPECT_EQ(seen, k.Expected);
        RenderPresentParameters p = {};
        p.BackBufferFormat = RENDER_FMT_X8R8G8B8;
        p.BackBufferWidth = p.BackBufferHeight = 32;
        // One reset ends the injected state, whichever setting brought it about.
        EXPECT_EQ(c.Device->Reset(&p), RENDER_OK);
        EXPECT_EQ(c.Device->TestCooperativeLevel(), RENDER_OK);
        EXPECT_EQ(RenderTestClose(&c), 0u);
    }
}

TEST(RenderRecord, TheNthCreationFailsAndTheOthersDoNot)
{
    RenderRecordConfig config;
    config.FailCreationNumber = 3; // the declaration of the test context is the first
    RenderTestContext c;
    ASSERT_TRUE(RenderTestOpen(&c, RenderCreateRecordSystem(config), 32, 32));
    RenderTexture *textures[3] = {};
    // The three textures are creations 2, 3 and 4, so the failure falls on the middle one and the
    // count goes on past it.
    EXPECT_EQ(c.Device->CreateTexture(4, 4, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &textures[0]), RENDER_OK);
    EXPECT_EQ(c.Device->CreateTexture(4, 4, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &textures[1]),
              RENDER_ERR_OUTOFVIDEOMEMORY);
    // A failed creation leaves a null pointer, so there is nothing to release for it.
    EXPECT_EQ(textures[1], nullptr);
    EXPECT_EQ(c.Device->CreateTexture(4, 4, 1, 0, RENDER_FMT_A8R8G8B8, RENDER_POOL_MANAGED, &textures[2]), RENDER_OK);
    textures[0]->Release();
    textures[2]->Release();
    EXPECT_EQ(RenderTestClose(&c), 0u);
}

TEST(RenderRecord, CapsIdentifierModesAndQualityLevelsAreTheConfiguredOnes)
{
    RenderRecordConfig config;
    // HasCaps goes with Caps, and HasIdentifier below with Identifier, to mark the values as
    // supplied by the configuration.
    config.HasCaps = true;
    config.Caps.TextureCaps = RENDER_PTEXTURECAPS_POW2;
    config.Caps.MaxActiveLights = 3;
    config.HasIdentifier = true;
    config.Identifier.VendorId = 0x10DE;
    config.Identifier.DeviceId = 0x0322;
    std::snprintf(config.Identifier.Description, sizeof(config.Identifier.Description), "test adapter");
    config.ModeCount = 2;
    config.Modes[0] = {640, 480, 60, RENDER_FMT_X8R8G8B8};
    config.Modes[1] = {1280, 1024, 75, RENDER_FMT_X8R8G8B8};
    config.QualityLevels = 4;
    // Adapter questions need neither a window nor a device, so the system is used alone and
    // released by hand at the end.
    RenderSystem *system = RenderCreateRecordSystem(config);
    RenderCaps caps;
    ASSERT_EQ(system->GetDeviceCaps(0, RENDER_DEVTYPE_HAL, &caps), RENDER_OK);
    EXPECT_EQ(caps.TextureCaps, (uint32_t)RENDER_PTEXTURECAPS_POW2);
    EXPECT_EQ(caps.MaxActiveLights, 3u);
    RenderAdapterIdentifier id;
    ASSERT_EQ(system->GetAdapterIdentifier(0, RENDER_ENUM_WHQL_LEVEL, &id), RENDER_OK);
    EXPECT_EQ(id.VendorId, 0x10DEu);
    EXPECT_EQ(id.DeviceId, 0x0322u);
    EXPECT_STREQ(id.Description, "test adapter");
    ASSERT_EQ(system->GetAdapterModeCount(0, RENDER_FMT_X8R8G8B8), 2u);
    // Modes are counted by format, and both configured ones are X8R8G8B8.
    EXPECT_EQ(system->GetAdapterModeCount(0, RENDER_FMT_A8R8G8B8), 0u);
    RenderDisplayMode mode;
    ASSERT_EQ(system->EnumAdapterModes(0, RENDER_FMT_X8R8G8B8, 1, &mode), RENDER_OK);
    EXPECT_EQ(mode.Width, 1280u);
    EXPECT_EQ(mode.Height, 1024u);
    // Two modes have the indices 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(system->EnumAdapterModes(0, RENDER_FMT_X8R8G8B8, 2, &mode), RENDER_ERR_INVALIDCALL);
    uint32_t levels = 0;
    EXPECT_EQ(system->CheckDeviceMultiSampleType(0, RENDER_DEVTYPE_HAL, RENDER_FMT_A8R8G8B8, false,
                                                 RENDER_MULTISAMPLE_NONMASKABLE, &levels),
              RENDER_OK);
    EXPECT_EQ(levels, 4u);
    EXPECT_EQ(system->CheckDeviceMultiSampleType(0, RENDER_DEVTYPE_HAL, RENDER_FMT_A8R8G8B8, false,
                                                 RENDER_MULTISAMPLE_8_SAMPLES, &levels),
              RENDER_ERR_NOTAVAILABLE);
    // The refused type overwrites the 4 left by the call before with 0, so a caller that reads the
    // levels alone is not misled.
    EXPECT_EQ(levels, 0u);
    system->Release();
}

TEST(RenderRecord, EnvironmentSettingsConfigureTheBackend)
{
    // Settings are name=value pairs parted by commas; numbers may be decimal or hexadecimal with
    // 0x.
    setenv("VX_RENDER_RECORD", "lost=3,lostframes=2,creationfail=5,vendor=0x1002,device=0x5834,quality=3", 1);
    RenderRecordConfig config;
    EXPECT_TRUE(RenderRecordConfigFromEnvironment(&config));
    EXPECT_EQ(config.LostFromFrame, 3u);
    EXPECT_EQ(config.LostFrames, 2u);
    EXPECT_EQ(config.FailCreationNumber, 5u);
    EXPECT_EQ(config.Identifier.VendorId, 0x1002u);
    EXPECT_EQ(config.Identifier.DeviceId, 0x5834u);
    EXPECT_EQ(config.QualityLevels, 3u);
    // One unknown name makes the call fail although the setting before it is valid, and the
    // message quotes that name.
    setenv("VX_RENDER_RECORD", "lost=3,sometimes=1", 1);
    EXPECT_FALSE(RenderRecordConfigFromEnvironment(&config));
    EXPECT_NE(std::string(RenderLastMessage()).find("sometimes"), std::string::npos);
    // Cleared before a recording system is made below, which would otherwise meet the bad setting.
    unsetenv("VX_RENDER_RECORD");
    setenv("VX_RENDER_DEVICE", "vulkan", 1);
    EXPECT_EQ(RenderCreateSystem(RENDER_SDK_VERSION), nullptr);
    setenv("VX_RENDER_DEVICE", "record", 1);
    RenderSystem *system = RenderCreateSystem(RENDER_SDK_VERSION);
    EXPECT_TRUE(RenderIsRecording(system));
    system->Release();
    // The backend is still set to "record", which has just worked, so it is the version 31 that is
    // refused here.
    EXPECT_EQ(RenderCreateSystem(31), nullptr);
    // The environment belongs to the whole process, so a setting left behind would reach the tests
    // that run later.
    unsetenv("VX_RENDER_DEVICE");
}

// The log of frames of the test frame drawn on a recording system of the
// given configuration (and the bytes it dropped).
static std::string LogOfTestFrames(const RenderRecordConfig &config, int frames, uint64_t *dropped = nullptr)
{
    RenderTestContext c;
    // The mark stands for a failed open and cannot be taken for an empty log, which is a valid
    // result when nothing is kept.
    if (!RenderTestOpen(&c, RenderCreateRecordSystem(config), TEST_FRAME_WIDTH, TEST_FRAME_HEIGHT)) return "?";
    for (int i = 0; i < frames; i++)
    {
        EXPECT_TRUE(RenderTestDrawFrame(&c)) << RenderLastMessage();
        EXPECT_EQ(c.Device->Present(), RENDER_OK);
    }
    // The log and the dropped count are read before the close, which gives up the system and logs
    // calls of its own.
    std::string log = RenderRecordLog(c.System);
    if (dropped) *dropped = RenderRecordLogDropped(c.System);
    EXPECT_EQ(RenderTestClose(&c), 0u);
    return log;
}

// The log in memory keeps the newest whole lines up to its bound, the file
// the whole log, and a bound of 0 keeps nothing.
TEST(RenderRecord, TheLogInMemoryIsBoundedAndTheFileKeepsItAll)
{
    const int frames = 6;
    // The yardstick for the cases below. Comparing other runs with it works because the same
    // frames give the same text, down to the object numbers.
    const std::string full = LogOfTestFrames(RenderRecordConfig(), frames);
    // Makes sure that bounds such as 300 and 1000 really cut something off.
    ASSERT_GT(full.size(), 4000u);
    char folder[] = "/tmp/vxrecordlogXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/calls.log";
    struct Case
    {
        size_t Keep;
        bool ToFile;
    };
    // The bounds run from nothing at all, through several cuts inside the log, to its exact size,
    // at which nothing may be dropped.
    const Case cases[] = {{0, true}, {1, false}, {300, true}, {1000, false}, {full.size() / 3, true},
                          {full.size(), false}};
    for (const Case &k : cases)
    {
        // A file from an earlier case is removed, so what is read below was written by this case's
        // device.
        std::remove(path.c_str());
        RenderRecordConfig config;
        config.LogKeep = k.Keep;
        config.LogPath = k.ToFile ? path.c_str() : nullptr;
        uint64_t dropped = 0;
        const std::string kept = LogOfTestFrames(config, frames, &dropped);
        SCOPED_TRACE("keep " + std::to_string(k.Keep));
        EXPECT_LE(kept.size(), k.Keep);
        // The newest lines: a tail of the whole log that starts at a line.
        ASSERT_LE(kept.size(), full.size());
        EXPECT_TRUE(full.compare(full.size() - kept.size(), kept.size(), kept) == 0) << "not the log's tail";
        const size_t start = full.size() - kept.size();
        EXPECT_TRUE(start == 0 || full[start - 1] == '\n');
        // No more is dropped than needed: the next older line would not fit.
        if (start > 0)
        {
            // The byte at start - 1 ends the newest dropped line, so the search begins one before
            // it to find the end of the line above. With "ab\ncd\nef\n" and "ef\n" kept, start is
            // 6, the search from 4 finds 2 and the dropped line starts at 3. Keeping it would take
            // 9 - 3 = 6 bytes, which must exceed the bound.
            const size_t previous = full.rfind('\n', start - 2);
            const size_t lineStart = previous == std::string::npos ? 0 : previous + 1;
            EXPECT_GT(full.size() - lineStart, k.Keep);
        }
        if (k.Keep != 0)
        {
            // Dropped and kept bytes together make up the whole log; for a bound of 0 the count is
            // left unchecked.
            EXPECT_EQ(dropped, (uint64_t)start);
        }
        if (k.ToFile)
        {
            std::ifstream file(path);
            std::stringstream written;
            written << file.rdbuf();
            // The whole log, and the closing calls after the frames.
            const std::string text = written.str();
            ASSERT_GE(text.size(), full.size());
            EXPECT_TRUE(text.compare(0, full.size(), full) == 0) << "the file differs from the whole log";
            EXPECT_EQ(text.substr(full.size()), "release #3\nDestroyDevice\n");
        }
    }
    // rmdir removes empty folders only, so the file has to go first.
    std::remove(path.c_str());
    rmdir(folder);
}

// The program's recording device keeps no log in memory unless asked.
TEST(RenderRecord, TheProgramsDeviceKeepsNoLogUnlessAsked)
{
    const char *cases[] = {nullptr, "keep=4096"};
    for (const char *setting : cases)
    {
        // The case without a setting clears the variable, as it may have been set outside the
        // test.
        if (setting)
            setenv("VX_RENDER_RECORD", setting, 1);
        else
            unsetenv("VX_RENDER_RECORD");
        RenderTestContext c;
        // The settings are taken from the environment when the system is made, so the variable has
        // to be in place before this call.
        ASSERT_TRUE(RenderTestOpen(&c, RenderCreateSystemOf(RENDER_BACKEND_RECORD), TEST_FRAME_WIDTH,
                                   TEST_FRAME_HEIGHT));
        for (int i = 0; i < 4; i++)
        {
            ASSERT_TRUE(RenderTestDrawFrame(&c)) << RenderLastMessage();
            ASSERT_EQ(c.Device->Present(), RENDER_OK);
        }
        const std::string log = RenderRecordLog(c.System);
        EXPECT_EQ(RenderTestClose(&c), 0u);
        if (setting)
        {
            // The lower limit shows that the bound is put to use; the size may stay below 4096
            // because whole lines are kept.
            EXPECT_GT(log.size(), 2000u);
            EXPECT_LE(log.size(), 4096u);
            const std::string last = "Present -> OK\n";
            // Present was the last call before the log was read, so the newest lines must end with
            // it. A log that kept its oldest lines could meet the size limits and still fail here.
            EXPECT_EQ(log.substr(log.size() - last.size()), last);
        }
        else
        {
            EXPECT_EQ(log, "");
        }
    }
    unsetenv("VX_RENDER_RECORD");
}

// The test frame's calls, in order, as the recording backend logs them.
TEST(RenderRecord, TestFrameLogEqualsTheStoredOne)
{
    RenderTestContext c;
    ASSERT_TRUE(RenderTestOpen(&c, RenderCreateRecordSystem(RenderRecordConfig()), TEST_FRAME_WIDTH,
                               TEST_FRAME_HEIGHT));
    ASSERT_TRUE(RenderTestDrawFrame(&c)) << RenderLastMessage();
    ASSERT_EQ(c.Device->Present(), RENDER_OK);
    std::string log = RenderRecordLog(c.System);
    EXPECT_EQ(RenderTestClose(&c), 0u);
    std::string path = std::string(VX_PLATFORM_TEST_DATA) + "/testframe.log";
    // With this variable set the test writes the log into that folder as a new reference and
    // compares nothing, so such a run passes whatever was logged.
    if (const char *folder = std::getenv("VX_WRITE_REFERENCES"))
    {
        std::ofstream(std::string(folder) + "/testframe.log") << log;
        return;
    }
    std::ifstream stored(path);
    // A missing file is reported as such and not as a difference from an empty text.
    ASSERT_TRUE(stored.good()) << "cannot read " << path;
    std::stringstream expected;
    expected << stored.rdbuf();
    // The whole text is compared, so a changed order of calls, argument or object number calls for
    // a new stored log.
    EXPECT_EQ(log, expected.str());
}

} // namespace
