// Every effect file builds and links its programs on the software rasteriser.
#include "render/tests/RenderDeviceFixture.h"

class EffectsLinkTest : public RenderDeviceFixture
{
};

TEST_F(EffectsLinkTest, AllTwentyThreeEffectsLinkOnLlvmpipe)
{
    RenderForceSoftwareGl();
    ASSERT_TRUE(Open(RenderCreateSystemOf(RENDER_BACKEND_GL), 320, 240)) << RenderLastMessage();
    StartRenderer();
    // The bound is NUM_EFFECTS, not the number in the test's name, so the loop follows that
    // constant.
    for (int slot = 0; slot < NUM_EFFECTS; slot++)
    {
        const eEffect *e = eGetEffect(slot);
        // A null effect ends the whole test, leaving later slots unchecked; a failure below is
        // recorded and the loop goes on.
        ASSERT_NE(e->Effect, nullptr) << eGetEffectResourceName(slot) << ": " << RenderLastMessage();
        EXPECT_TRUE(e->IsValid()) << eGetEffectResourceName(slot);
        EXPECT_TRUE(e->IsShader()) << eGetEffectResourceName(slot);
    }
}
