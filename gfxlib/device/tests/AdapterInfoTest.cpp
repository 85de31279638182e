// Adapter records: identification from a device, the quirks of known keys,
// what the hardware is trusted to run, and the caps probe behind
// GetAdapterInfo.

#include "gfxlib/device/AdapterInfo.h"
#include "gfxlib/device/tests/LayerTestFixture.h"

#include <cstring>

using namespace ZJGL;

namespace
{

// Gives the test device an identity; the two ids together make the record's key, so 0x5333 and
// 0x9102 are expected as 0x53339102.
RenderRecordConfig Adapter(uint32_t vendor, uint32_t device)
{
    RenderRecordConfig config;
    config.HasIdentifier = true;
    config.Identifier.VendorId = vendor;
    config.Identifier.DeviceId = device;
    std::strcpy(config.Identifier.Description, "Test adapter");
    return config;
}

// A record of a key with the default caps, quirks applied.
AdapterRecord Quirked(uint32_t key, uint32_t quirks = 0)
{
    AdapterRecord record = {};
    RenderDefaultCaps(&record.Caps);
    // Both fog bits are switched on first, so that a quirk clearing one of them shows up whatever
    // the default caps hold.
    record.Caps.RasterCaps |= RENDER_PRASTERCAPS_WFOG | RENDER_PRASTERCAPS_FOGTABLE;
    // A guard band other than zero lets the tests tell a cleared one from one left alone.
    record.Caps.GuardBandLeft = -2048.0f;
    record.Caps.GuardBandRight = 2048.0f;
    record.Key = key;
    // The key holds the vendor in its upper 16 bits and the device in the lower: 0x10024742 splits
    // into 0x1002 and 0x4742.
    record.VendorId = key >> 16;
    record.DeviceId = key & 0xFFFF;
    // Set before the quirks are applied, so a test can see whether a key clears or keeps a flag
    // that was already there.
    record.Quirks = quirks;
    ApplyAdapterQuirks(&record);
    return record;
}

} // namespace

TEST(AdapterQuirks, KnownKeysSetTheirTextureCountFlagsAndCaps)
{
    const uint32_t wfog = RENDER_PRASTERCAPS_WFOG, table = RENDER_PRASTERCAPS_FOGTABLE;
    struct Case
    {
        uint32_t Key;
        uint32_t Textures;
        uint32_t Quirks;
        // Names the fog bits a key takes away, not those that remain.
        uint32_t RasterCleared;
        bool NoGuardBand;
    } cases[] = {
        {0x10024742, 1, 0x00, wfog, false},
        {0x1002474F, 1, 0x00, wfog, false},        // inside 0x1002474D-0x10024751
        {0x10025080, 8, 0x00, wfog, false},
        {0x10025157, 8, 0x00, wfog | table, false},
        {0x1033002A, 1, 0x10, 0, false},
        {0x12D20019, 1, 0x30, wfog, false},
        {0x121A0001, 1, 0x01, 0, false},
        {0x53338A21, 8, 0x03, 0, false},
        {0x53339102, 8, 0x43, 0, true},
        {0x80867800, 1, 0x00, 0, false},
        {0x102B0520, 8, 0x00, 0, false},           // listed with no effect
        {0x12345678, 8, 0x00, 0, false},           // not listed
    };
    for (const Case &c : cases)
    {
        AdapterRecord r = Quirked(c.Key);
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(r.Caps.MaxSimultaneousTextures, c.Textures);
        EXPECT_EQ(r.Quirks, c.Quirks);
        // For 0x10024742 the cleared bit is wfog, so only the table bit may remain; for 0x10025157
        // both are gone and the result is 0.
        EXPECT_EQ(r.Caps.RasterCaps & (wfog | table), (wfog | table) & ~c.RasterCleared);
        // Both edges must be 0 for a true result, so the keys without this quirk have to keep at
        // least one of -2048 and 2048.
        EXPECT_EQ(r.Caps.GuardBandLeft == 0.0f && r.Caps.GuardBandRight == 0.0f, c.NoGuardBand);
    }
    // 0x04 is cleared by the keys that set 0x03.
    EXPECT_EQ(Quirked(0x53338A20, 0x04).Quirks, 0x03u);
    // From the same starting 0x04 this neighbouring key is expected to end at 0x07, so the flag is
    // still present, while 0x53338A20 above ends at 0x03 without it.
    EXPECT_EQ(Quirked(0x53338A22, 0x04).Quirks, 0x07u);
}

TEST(AdapterQuirks, BlendCapsAndNewerNvidiaDevicesSetTheirFlags)
{
    // The key stays 0 here, which leaves the blend caps as the cause of the flag.
    AdapterRecord r = {};
    RenderDefaultCaps(&r.Caps);
    r.Caps.SrcBlendCaps &= ~RENDER_PBLENDCAPS_SRCALPHA;
    ApplyAdapterQuirks(&r);
    EXPECT_EQ(r.Quirks, (uint32_t)ADAPTER_QUIRK_NO_ALPHA_ONE_BLEND);
    // Starting over with a fresh record keeps the first half's flag from passing the second half.
    // Either missing blend cap is enough by itself.
    r = {};
    RenderDefaultCaps(&r.Caps);
    r.Caps.DestBlendCaps &= ~RENDER_PBLENDCAPS_ONE;
    ApplyAdapterQuirks(&r);
    EXPECT_EQ(r.Quirks, (uint32_t)ADAPTER_QUIRK_NO_ALPHA_ONE_BLEND);

    // The two device numbers on either side of the limit: 0x0100 gets the flag and 0x00FF does
    // not.
    EXPECT_EQ(Quirked(0x10DE0100).Quirks, (uint32_t)ADAPTER_QUIRK_NEGATIVE_FOG);
    EXPECT_EQ(Quirked(0x10DE00FF).Quirks, 0u);
    EXPECT_EQ(Quirked(0x10DE0028).Quirks, 0x01u) << "an older device of the list";
}

TEST(AdapterQuirks, HardwareVertexShadersNeedTheCapsAKeyNotListedAndVersionOne)
{
    RenderCaps caps;
    RenderDefaultCaps(&caps);
    EXPECT_TRUE(HardwareVertexShadersUsable(caps, 0x12345678));
    EXPECT_TRUE(HardwareTransformUsable(caps));
    // These keys are refused with the very caps that were accepted for 0x12345678 above, so the
    // key alone decides.
    for (uint32_t key : {0x104A0010u, 0x10024C57u, 0x10025157u, 0x10390330u, 0x10DE0171u, 0x53339102u})
        EXPECT_FALSE(HardwareVertexShadersUsable(caps, key)) << std::hex << key;
    RenderCaps old = caps;
    // The major version sits in bits 8 to 15 of the word, so 0xFFFE0000 is version 0.0 and
    // 0xFFFE0101 would be 1.1.
    old.VertexShaderVersion = 0xFFFE0000;
    EXPECT_FALSE(HardwareVertexShadersUsable(old, 0x12345678)) << "major version 0";
    RenderCaps notPure = caps;
    // The pure-device cap matters to vertex shaders but not to hardware transform, so the two
    // answers part here.
    notPure.DevCaps &= ~RENDER_DEVCAPS_PUREDEVICE;
    EXPECT_FALSE(HardwareVertexShadersUsable(notPure, 0x12345678));
    EXPECT_TRUE(HardwareTransformUsable(notPure));
    RenderCaps software = caps;
    software.DevCaps &= ~RENDER_DEVCAPS_HWTRANSFORMANDLIGHT;
    EXPECT_FALSE(HardwareTransformUsable(software));
}

TEST_F(LayerTest, IdentificationReadsTheDeviceAndTheLayerDecidesTheHardwareSwitches)
{
    RenderRecordConfig config = Adapter(0x5333, 0x9102);
    // The two 640x480 modes differ only in refresh rate and are expected to merge into one entry
    // spanning 60 to 85; with 800x600 that makes two modes.
    config.ModeCount = 3;
    config.Modes[0] = {640, 480, 60, RENDER_FMT_X8R8G8B8};
    config.Modes[1] = {640, 480, 85, RENDER_FMT_X8R8G8B8};
    config.Modes[2] = {800, 600, 75, RENDER_FMT_X8R8G8B8};
    config.TextureFormatCount = 3;
    config.TextureFormats[0] = RENDER_FMT_A8R8G8B8;
    config.TextureFormats[1] = RENDER_FOURCC('D', 'X', 'T', '5');
    // A depth format among the texture formats checks that the probe's list covers those as well
    // as colour and compressed ones.
    config.TextureFormats[2] = RENDER_FMT_D24S8;
    Start(config);
    const AdapterRecord *r = gDevice.Adapters[ADAPTER_WINDOWED];
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->Valid);
    EXPECT_EQ(r->Key, 0x53339102u);
    EXPECT_STREQ(r->Description, "Test adapter");
    ASSERT_EQ(r->ModeCount, 2u) << "one mode per size and format";
    EXPECT_EQ(r->Modes[0].HighestRefresh, 85u);
    EXPECT_EQ(r->Modes[0].LowestRefresh, 60u);
    EXPECT_EQ(r->CurrentMode.Width, 800u);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < ADAPTER_PROBED_FORMATS; i++)
    {
        // A probed format the device lacks leaves a 0 in its place, so the entries in use need not
        // be adjacent and the whole array is walked.
        if (r->Formats[i] == 0)
            continue;
        kept++;
        EXPECT_TRUE(r->Formats[i] == RENDER_FMT_A8R8G8B8 || r->Formats[i] == RENDER_FOURCC('D', 'X', 'T', '5') ||
                    r->Formats[i] == RENDER_FMT_D24S8);
    }
    EXPECT_EQ(kept, 3u);
    EXPECT_EQ(r->Quirks, 0x43u);
    EXPECT_FALSE(gDevice.HardwareVertexShaders) << "0x53339102 runs its shaders on the processor";
    // The key rules out vertex shaders only; hardware transform depends on the caps and stays on.
    EXPECT_TRUE(gDevice.HardwareTransform);
    EXPECT_EQ(gDevice.Adapters[ADAPTER_FULL_SCREEN], nullptr);
}

TEST(AdapterIdentify, AMissingDeviceIsReportedInTheMessageBuffer)
{
    // Left uninitialised on purpose for the check of Valid below: the failing call itself has to
    // write the 0.
    AdapterRecord record;
    char message[128] = "";
    EXPECT_EQ(IdentifyAdapter(nullptr, &record, message, sizeof(message)), nullptr);
    EXPECT_STREQ(message, "pDevice is NULL\n");
    EXPECT_EQ(record.Valid, 0);
    EXPECT_EQ(IdentifyAdapter(nullptr, &record, nullptr, 0), nullptr) << "without a buffer";
}

// The probe opens a device on a hidden window of its own class and leaves
// neither behind; the video memory is read once.
TEST_F(LayerTest, GetAdapterInfoProbesOnceAndTheProbeLeavesNoWindowOrClass)
{
    RenderRecordConfig config = Adapter(0x10DE, 0x0110);
    config.VideoMemory = 32u << 20;
    // No device is opened at this point, so the creation and destruction counted below belong to
    // the probe.
    Start(config, false);
    gRoot.Windowed = 1;
    AdapterRecord *r = GetAdapterInfo();
    ASSERT_NE(r, nullptr) << RenderLastMessage();
    EXPECT_EQ(r->Key, 0x10DE0110u);
    EXPECT_EQ(r->Quirks, (uint32_t)ADAPTER_QUIRK_NEGATIVE_FOG);
    EXPECT_EQ(gDevice.VideoMemory, 32 << 20);
    EXPECT_EQ(gDevice.Device, nullptr) << "the probe's device is gone";
    EXPECT_EQ(PlatformFindWindow("ZJGL PC Caps Retrieval", nullptr), nullptr);
    EXPECT_FALSE(PlatformIsWindowClassRegistered("ZJGL PC Caps Retrieval"));
    EXPECT_EQ(Count("CreateDevice 640x480"), 1u);
    EXPECT_EQ(Count("DestroyDevice"), 1u);
    EXPECT_EQ(gRoot.Contexts, Context) << "the probe's context is gone";

    // The same pointer with no further CreateDevice shows that the second call returns the stored
    // record.
    EXPECT_EQ(GetAdapterInfo(), r);
    EXPECT_EQ(Count("CreateDevice"), 1u) << "the record is kept";

    // Full screen the probe asks for 16-bit colour, which this device does
    // not show: it fails and still leaves nothing behind.
    gRoot.Windowed = 0;
    // The windowed record found above must not be handed out for full screen, so this call has to
    // probe afresh, and fail.
    EXPECT_EQ(GetAdapterInfo(), nullptr);
    EXPECT_EQ(PlatformFindWindow("ZJGL PC Caps Retrieval", nullptr), nullptr);
    EXPECT_FALSE(PlatformIsWindowClassRegistered("ZJGL PC Caps Retrieval"));
    gRoot.Windowed = 0;
}
