// The front-end sound states: one-shot and looping samples, the silence
// before the interface object starts, and the common state's stitched sounds.
#include "audio/frontend/FrontEndSounds.h"
#include "audio/frontend/SFXObj_FEHUD.h"
#include "audio/frontend/SoundEventInstance.h"
#include "audio/tests/AudioTestSetup.h"
#include "audio/tests/stitch/StitchPayload.h"

using namespace audiotest;

namespace
{

class FrontEndSoundsTest : public AudioTest
{
  public:
    void SetUp() override
    {
        AudioTest::SetUp();
        M = TheAudioManager;
        M->LoadFrontEnd(nullptr, 0);
        // A fatal failure in SetUp skips the test body, so the tests can use FeFrontEnd and its
        // VolumeSource without null checks.
        ASSERT_NE(M->FeFrontEnd, nullptr);
        ASSERT_NE(M->FeFrontEnd->VolumeSource, nullptr);
    }
    void TearDown() override
    {
        M->UnloadFrontEnd();
        // The stitch list goes before the buffer it was loaded from; Payload stays null in tests
        // that load no stitches.
        M->Stitches->Clear();
        if (Payload != nullptr) bFree(Payload);
    }
    // One paced frame of dt seconds.
    void Frame(float dt)
    {
        // Keeps the last update 16 ms behind the clock whatever dt is, so dt alone sets how much
        // time a frame simulates.
        M->LastUpdateMs = M->ClockMs - 16.0f;
        M->Update(dt);
    }
    AudioManager *M = nullptr;
    uint8_t *Payload = nullptr;
};

TEST_F(FrontEndSoundsTest, TheLoopIsHeldOnceAndReleased100MsAfterItsStop)
{
    M->PlayFrontEndSound(73);
    // A second request while the loop is held must not create another sample, so the count below
    // stays at 1.
    M->PlayFrontEndSound(73);
    ASSERT_EQ(CreatedOf("PlayFrontEndSample_loop").size(), 1u);
    EXPECT_EQ(CreatedOf("PlayFrontEndSample_loop")[0].Words[0], 50);
    ASSERT_NE(M->FeFrontEnd->Loop, nullptr);
    Frame(0.02f);
    EXPECT_EQ(M->FeFrontEnd->Loop->Words[2], 3500);  // the target 1.0 maps to the top of the pitch range
    M->StopFrontEndSound(73);
    // The two 0.05 s frames add up to the 100 ms release: the loop is still held after the first
    // and gone after the second.
    Frame(0.05f);
    EXPECT_NE(M->FeFrontEnd->Loop, nullptr);
    Frame(0.05f);
    EXPECT_EQ(M->FeFrontEnd->Loop, nullptr);
}

TEST_F(FrontEndSoundsTest, SampleIdsAreClampedAndNothingPlaysBeforeTheInterfaceObjectStarts)
{
    // Id 80 is above the range and reaches the sample as 75.
    M->FeFrontEnd->PlayById(80);
    ASSERT_EQ(CreatedOf("PlayFrontEndSample").size(), 1u);
    EXPECT_EQ(CreatedOf("PlayFrontEndSample")[0].Words[0], 75);

    SFXObj_FEHUD *source = M->FeFrontEnd->VolumeSource;
    // The object stays linked but inactive, which silences both states, though they return
    // different values: 0 and -1.
    source->Active = 0;
    EXPECT_EQ(M->FeFrontEnd->PlayById(3), 0);
    EXPECT_EQ(M->FeCommon->PlayById(3), -1);
    source->Active = 1;
    // This one was never linked to an interface object, so even a valid record is refused.
    FE_FrontEnd unlinked;
    EXPECT_EQ(unlinked.PlayById(3), 0);
    EXPECT_EQ(unlinked.PlayRecord(unlinked.RecordAt(0)), -1);
    EXPECT_EQ(unlinked.RecordAt(22), nullptr);
    // Still the one sample from the clamped call: none of the refused calls created any.
    EXPECT_EQ(CreatedOf("PlayFrontEndSample").size(), 1u);
    EXPECT_EQ(CreatedOf("PlayCommonSample").size(), 0u);
}

TEST_F(FrontEndSoundsTest, AThirdStitchedSoundWhileTwoPlayIsIgnored)
{
    uint32_t size = 0;
    // One stitch of two layers, each layer creating its own sample: two plays make 4, and a third
    // that was not ignored would make 6.
    Payload = StitchPayload({{0, 2, {Layer(1, 0, 32767, 0, 0), Layer(2, 0, 32767, 0, 0)}}}, &size);
    M->Stitches->Load(Payload, size);
    FE_Common *common = M->FeCommon;
    common->PlayStitchedSound(0);
    common->PlayStitchedSound(0);
    common->PlayStitchedSound(0);
    EXPECT_EQ(CreatedOf("AEMS_StichCollision").size(), 4u);
    common->PlayStitchedSound(5);  // past the end of the list: nothing
    EXPECT_EQ(CreatedOf("AEMS_StichCollision").size(), 4u);
    Frame(0.02f);  // every layer ended at once (nothing holds them): both are destroyed
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_EQ(common->Stitched[0], nullptr);
    EXPECT_EQ(common->Stitched[1], nullptr);
}

} // namespace
