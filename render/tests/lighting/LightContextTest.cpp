// The light context: key-light directions, the eye part, the gathered lights'
// share of the irradiance (15 of 17, all of 16; nothing from a spot facing
// away) and the turn of a stored context into a model's frame.
#include "render/lighting/eLightContext.h"

#include "base/bAngle.h"
#include "render/lighting/Lighting.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// A rig whose key lights add nothing, so the context holds only gathered lights.
eLightRig DarkRig()
{
    eLightRig rig = {};
    for (eLightRigLight &l : rig.Lights) l = {0, 0.0f, 90.0f, 1, 1, 1, 0.0f};
    return rig;
}

struct DynamicLights
{
    eDynamicLight Lights[20];
    eDynamicLightNode Node;

    // count white point lights 3 m above the origin, within reach of it.
    DynamicLights(int count, uint8_t type = LIGHT_TYPE_POINT, const bVector3 &direction = bVector3(0, 0, -1))
    {
        Node.Enabled = 1;
        Node.Lights.InitList();
        for (int i = 0; i < count; i++)
        {
            eLight &l = Lights[i].Light;
            std::memset(&l, 0, sizeof(l));
            l.Type = type;
            l.Enabled = 1;
            l.Colour = 0x00FFFFFF;
            l.Position[2] = 3.0f;
            l.OuterRadius = 10.0f;
            l.InnerRadius = 5.0f;
            l.Direction[0] = direction.x;
            l.Direction[1] = direction.y;
            l.Direction[2] = direction.z;
            l.ConeAngle = 1.0f;
            Node.Lights.AddTail(&Lights[i]);
        }
        eAddDynamicLight(&Node);
    }
    ~DynamicLights() { eRemoveDynamicLight(&Node); }
};

float ConstantTerm(int lights)
{
    bMatrix4 model;
    bIdentity(&model);
    DynamicLights d(lights);
    eLightContext c;
    const eLightRig rig = DarkRig();
    EXPECT_EQ(eLightContext::Init(&c, &rig, &model, nullptr, bVector3(0, -5, 0), nullptr), 1);
    return c.Harmonic[0].x;
}

} // namespace

TEST(LightContextTest, KeyLightDirections)
{
    const struct
    {
        float Heading, Pitch;
        bVector3 Expected;
    } kCases[] = {
        {0, 90, {0, 0, 1}},      // d(180, 0)
        {90, 0, {0, -1, 0}},     // d(270, 90)
        {180, 0, {1, 0, 0}},     // d(360, 90)
        {0, 45, {-0.7071f, 0, 0.7071f}},
    };
    for (const auto &c : kCases)
    {
        const bVector3 d = eKeyLightDirection(c.Heading, c.Pitch);
        EXPECT_NEAR(d.x, c.Expected.x, 1e-3f) << c.Heading << " " << c.Pitch;
        EXPECT_NEAR(d.y, c.Expected.y, 1e-3f) << c.Heading << " " << c.Pitch;
        EXPECT_NEAR(d.z, c.Expected.z, 1e-3f) << c.Heading << " " << c.Pitch;
    }
}

TEST(LightContextTest, MissingInputsFillNothing)
{
    bMatrix4 m;
    bIdentity(&m);
    eLightContext c;
    EXPECT_EQ(eLightContext::Init(nullptr, eGetDefaultLightRig(), &m, nullptr, bVector3(0, 0, 0), nullptr), 0);
    EXPECT_EQ(eLightContext::Init(&c, nullptr, &m, nullptr, bVector3(0, 0, 0), nullptr), 0);
    EXPECT_EQ(eLightContext::Init(&c, eGetDefaultLightRig(), nullptr, nullptr, bVector3(0, 0, 0), nullptr), 0);
}

// The eye sits 2.78 m from the model outside the front end, whatever its distance.
TEST(LightContextTest, TheEyeIsClampedAndTurnedIntoTheModel)
{
    bMatrix4 model;
    bIdentity(&model);
    model.v0 = bVector4(0, 1, 0, 0); // the model's x axis along world y
    model.v1 = bVector4(-1, 0, 0, 0);
    model.v3 = bVector4(10, 0, 0, 1);
    eLightContext c;
    ASSERT_EQ(eLightContext::Init(&c, eGetDefaultLightRig(), &model, nullptr, bVector3(10, 50, 0), nullptr), 1);
    EXPECT_NEAR(c.EyePosition.x, 2.78f, 1e-4f);
    EXPECT_NEAR(c.EyePosition.y, 0.0f, 1e-4f);
    EXPECT_EQ(c.EyePosition.w, 1.0f);
    EXPECT_EQ(c.EyeVector.w, 0.0f);
    EXPECT_EQ(c.Zero48, bVector4(0, 0, 0, 0));
    // The key-light colours are the rig's white x 0.2.
    EXPECT_NEAR(c.KeyColours[0].x, 0.2f, 1e-6f);
    // Key directions are unit columns.
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(bLength(bVector3(c.KeyDirections[0][i], c.KeyDirections[1][i], c.KeyDirections[2][i])), 1.0f,
                    1e-5f);
}

TEST(LightContextTest, SeventeenGatheredLightsBecomeFifteen)
{
    const float one = ConstantTerm(1);
    ASSERT_GT(one, 0.0f);
    EXPECT_NEAR(ConstantTerm(16) / one, 16.0f, 1e-3f);
    EXPECT_NEAR(ConstantTerm(17) / one, 15.0f, 1e-3f);
    EXPECT_NEAR(ConstantTerm(18) / one, 15.0f, 1e-3f);
    // One light's constant term by hand: colour 255 x 0.75 / 255 straight above (z = 1), with the
    // back-light of -0.05 from below (z^2 the same).
    const float k = 0.282095f * 0.886227f - 0.247708f * 0.315392f * 2.0f;
    EXPECT_NEAR(one, 0.75f * k * 0.95f, 1e-5f);
}

TEST(LightContextTest, ASpotFacingAwayAddsNothing)
{
    bMatrix4 model;
    bIdentity(&model);
    const eLightRig rig = DarkRig();
    eLightContext c;
    {
        DynamicLights away(1, LIGHT_TYPE_SPOT, bVector3(0, 0, 1));
        eLightContext::Init(&c, &rig, &model, nullptr, bVector3(0, -5, 0), nullptr);
        for (const bVector4 &g : c.Harmonic) EXPECT_EQ(g.Vec3(), bVector3(0, 0, 0));
    }
    {
        DynamicLights toward(1, LIGHT_TYPE_SPOT, bVector3(0, 0, -1));
        eLightContext::Init(&c, &rig, &model, nullptr, bVector3(0, -5, 0), nullptr);
        EXPECT_GT(c.Harmonic[0].x, 0.0f);
    }
}

// The luminance channel is scaled to length 0.8 over the ten groups.
TEST(LightContextTest, LuminanceIsNormalised)
{
    bMatrix4 model;
    bIdentity(&model);
    eLightContext c;
    eLightContext::Init(&c, eGetDefaultLightRig(), &model, nullptr, bVector3(0, -5, 0), nullptr);
    float l2 = 0.0f;
    for (const bVector4 &g : c.Harmonic) l2 += g.w * g.w;
    EXPECT_NEAR(bSqrt(l2), 0.8f, 1e-5f);
}

// A stored context turns with the model: the key directions follow the
// rotation, and a turn about z keeps the constant and z-squared groups.
TEST(LightContextTest, ATemplateTurnsIntoTheModelsFrame)
{
    bMatrix4 identity;
    bIdentity(&identity);
    eLightContext stored, same, turned;
    eLightContext::Init(&stored, eGetDefaultLightRig(), &identity, nullptr, bVector3(0, -5, 1), nullptr);
    eLightContext::InitFromTemplate(&same, &identity, nullptr, bVector3(0, -5, 1), &stored);
    EXPECT_EQ(std::memcmp(same.Harmonic, stored.Harmonic, sizeof(stored.Harmonic)), 0);
    bMatrix4 model = identity;
    model.v0 = bVector4(0, 1, 0, 0);
    model.v1 = bVector4(-1, 0, 0, 0);
    eLightContext::InitFromTemplate(&turned, &model, nullptr, bVector3(0, -5, 1), &stored);
    for (int i = 0; i < 3; i++)
    {
        // World direction d seen from a model turned 90 degrees: (d.y, -d.x, d.z).
        EXPECT_NEAR(turned.KeyDirections[0][i], stored.KeyDirections[1][i], 1e-5f);
        EXPECT_NEAR(turned.KeyDirections[1][i], -stored.KeyDirections[0][i], 1e-5f);
        EXPECT_NEAR(turned.KeyDirections[2][i], stored.KeyDirections[2][i], 1e-5f);
    }
    EXPECT_NEAR(turned.Harmonic[0].x, stored.Harmonic[0].x, 1e-6f);
    EXPECT_NEAR(turned.Harmonic[3].y, stored.Harmonic[3].y, 1e-6f);
    EXPECT_NEAR(turned.Harmonic[7].x, stored.Harmonic[8].x, 1e-5f);
    EXPECT_NEAR(turned.Harmonic[8].x, -stored.Harmonic[7].x, 1e-5f);
}
