/*
 * Checks how rain intensity parks or drops particles, what cover and short steps do to them, and
 * how wetness, gusts, plant sway, fog and local rain amounts are worked out. The particle tests
 * feed a local Precipitation a hand-made frame, either through Step, which moves the intensity by
 * the frame's rain amount, or through UpdateParticles with the intensity set by hand. The fog and
 * rain-amount tests load small attribute tables and call free functions. View objects, world
 * clock, sky state, player list, gust and link tables are global, so tests reset them or put back
 * what they change.
 */
#include "base/MemoryPool.h"
#include "base/WorldTime.h"
#include "base/bAngle.h"
#include "base/files/bChunk.h"
#include "carrender/CarRenderWorldLinks.h"
#include "carrender/environment/Precipitation.h"
#include "world/WorldLinks.h"
#include "carrender/environment/Sky.h"
#include "race/RaceLinks.h"
#include "race/coordinator/Player.h"
#include "render/views/eView.h"
#include "race/tests/world/LoadedAttributeTables.h"
#include "race/world/AttributeInstance.h"
#include "render/particles/EffectLinks.h"
#include "render/passes/RenderPassLinks.h"
#include "tools/AttributeTableWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
PrecipitationFrame StillFrame(float dt = 1.0f / 60.0f)
{
    // Starts from {} so that a test sets just the fields it is about, such as RainAmount or the
    // cover flags, on top of a car and camera both facing +x.
    PrecipitationFrame f{};
    f.TimeStep = dt;
    f.CarPosition = bVector3(100.0f, 50.0f, 0.0f);
    f.CarForward = bVector3(1.0f, 0.0f, 0.0f);
    bIdentity(&f.CarRotation);
    f.CameraDirection = bVector3(1.0f, 0.0f, 0.0f);
    return f;
}

// Particles of a kind counted one by one (the object's counts must agree).
int CountKind(const Precipitation &p, int kind)
{
    int n = 0;
    for (const PrecipitationParticle &q : p.Particles) n += q.Kind == kind ? 1 : 0;
    return n;
}

// A rain object at a fixed intensity, stepped until every particle has found its kind.
void Settle(Precipitation *p, float intensity, const PrecipitationFrame &f, int updates = 90)
{
    for (int i = 0; i < updates; i++)
    {
        // Intensity and share are set again before each update, and UpdateParticles is called
        // directly instead of Step, so the particles answer to the intensity given here and not to
        // one that Step derives from the frame's RainAmount.
        p->SetIntensity(intensity);
        p->Shares[PRECIPITATION_RAIN] = 1.0f;
        p->UpdateParticles(f);
    }
}
} // namespace

// The expected count is 400 times the intensity, so 0.25 gives 100 and 0.75 gives 300. It is
// checked twice, in the object's own Counts and by walking the particles, because the two could
// drift apart when a particle changes kind.
TEST(PrecipitationTest, TheIntensityDecidesHowManyParticlesRainAndTheRestStayParked)
{
    const struct
    {
        float Intensity;
        int Raining;
    } cases[] = {{0.25f, 100}, {0.75f, 300}, {1.0f, 400}, {0.0f, 0}};
    for (const auto &c : cases)
    {
        // A new object for each case, starting fully parked, so no raining particle is carried
        // over from the case before.
        Precipitation p(1, PRECIPITATION_RAIN);
        p.Init(PRECIPITATION_PARKED);
        Settle(&p, c.Intensity, StillFrame());
        EXPECT_EQ(p.Counts[PRECIPITATION_RAIN], c.Raining) << c.Intensity;
        EXPECT_EQ(p.Counts[PRECIPITATION_PARKED], PRECIPITATION_PARTICLES - c.Raining) << c.Intensity;
        EXPECT_EQ(CountKind(p, PRECIPITATION_RAIN), c.Raining) << c.Intensity;
        EXPECT_EQ(CountKind(p, PRECIPITATION_PARKED), PRECIPITATION_PARTICLES - c.Raining) << c.Intensity;
    }
}

TEST(PrecipitationTest, UnderATunnelTheRainAheadGoesFirstThenAllAndTheLensDropsStop)
{
    // 400 steps of 1/60 s, about 6.7 s, bring the intensity from 0 to above 0.9 and fill the lens.
    Precipitation p(1, PRECIPITATION_RAIN);
    p.Init(PRECIPITATION_RAIN);
    PrecipitationFrame f = StillFrame();
    f.RainAmount = 1.0f;
    for (int i = 0; i < 400; i++) p.Step(f);
    ASSERT_GT(p.Intensity, 0.9f);
    ASSERT_EQ(p.LensDropCount, PRECIPITATION_LENS_DROPS);
    auto falling = [&](bool ahead) {
        int n = 0;
        for (const PrecipitationParticle &q : p.Particles)
        {
            // Parked particles and those not in the falling state are left out. Comparing with
            // ahead lets one lambda count either side of x = 9.5; a particle exactly at 9.5 counts
            // as not ahead.
            if (q.Kind != PRECIPITATION_RAIN || q.State != PARTICLE_FALLING) continue;
            n += (q.Slots[p.CurrentSlot].x > 9.5f) == ahead ? 1 : 0;
        }
        return n;
    };
    // Both sides must hold falling rain before the cover arrives, or the zero counts expected
    // below would prove nothing.
    ASSERT_GT(falling(true), 0);
    ASSERT_GT(falling(false), 0);

    f.AheadCovered = true; // the tunnel's mouth is ahead
    p.Step(f);
    EXPECT_EQ(falling(true), 0);
    EXPECT_GT(falling(false), 0);
    EXPECT_EQ(p.LensDropCount, PRECIPITATION_LENS_DROPS) << "the car itself is still outside";

    // AheadCovered is still set from before, so both covers hold from here. Three steps are given
    // for the remaining rain and the lens drops to go.
    f.CarCovered = true; // inside
    for (int i = 0; i < 3; i++) p.Step(f);
    EXPECT_EQ(falling(true) + falling(false), 0);
    EXPECT_EQ(p.LensDropCount, 0);
    // Left unset on purpose: with no drops GetLensDrop returns false, and the four values are not
    // read.
    float x, y, remaining, variant;
    EXPECT_FALSE(p.GetLensDrop(0, &x, &y, &remaining, &variant));
}

TEST(PrecipitationTest, AParticleLeavingTheFrontReentersBehindWithItsStreakIntact)
{
    Precipitation p(1, PRECIPITATION_RAIN);
    p.Init(PRECIPITATION_RAIN);
    PrecipitationParticle &q = p.Particles[0];
    // Both slots get the same point, so it does not matter which one is current, and after one
    // update their difference is exactly that update's movement.
    q.Slots[0] = q.Slots[1] = bVector4(17.9f, 0.0f, 3.0f, 0.0f);
    PrecipitationFrame f = StillFrame();
    f.RaceCamera = true;
    f.CameraVelocity = bVector3(-10.0f, 0.0f, 0.0f); // the camera's drift pushes the rain forward by 0.2
    p.SetIntensity(1.0f);
    p.UpdateParticles(f);
    const bVector4 &cur = q.Slots[p.CurrentSlot], &prev = q.Slots[p.PreviousSlot];
    // The movement of one update: 0.2 from the camera, the particle's own velocity, and the wind
    // weighted 0.15 for a non-zero Variant or 0.3 for zero. Velocity and Wind are read after the
    // update, so this relies on them still being the values it used.
    const float stepX = 0.2f + q.Velocity->x + p.Wind.x * (q.Variant ? 0.15f : 0.3f);
    EXPECT_LT(cur.x, -1.0f) << "re-entered 20 back";
    EXPECT_NEAR(cur.x, 17.9f + stepX - 20.0f, 1e-4f);
    // Had just the current slot been moved back by 20, this difference would be stepX - 20 and the
    // streak would stretch across the whole volume.
    EXPECT_NEAR(cur.x - prev.x, stepX, 1e-4f) << "both slots moved";
}

// Brackets the limit from both sides: 0.009 s is refused, as are zero and a negative step, while
// 0.0101 s is accepted. A refused Step returns false and leaves position, intensity and lens drops
// as they were, even with full rain asked for.
TEST(PrecipitationTest, AStepOfNineMillisecondsOrLessNeitherMovesNorDraws)
{
    for (float dt : {0.009f, 0.004f, 0.0f, -0.009f})
    {
        Precipitation p(1, PRECIPITATION_RAIN);
        p.Init(PRECIPITATION_RAIN);
        PrecipitationFrame f = StillFrame(dt);
        f.RainAmount = 1.0f;
        // A copy, not a reference, since a reference would follow the particle and the comparison
        // would hold whatever Step did.
        const bVector4 before = p.Particles[7].Slots[p.CurrentSlot];
        EXPECT_FALSE(p.Step(f)) << dt;
        EXPECT_EQ(p.Particles[7].Slots[p.CurrentSlot].z, before.z) << dt;
        EXPECT_EQ(p.Intensity, 0.0f) << dt;
        EXPECT_EQ(p.LensDropCount, 0) << dt;
    }
    Precipitation p(1, PRECIPITATION_RAIN);
    p.Init(PRECIPITATION_RAIN);
    PrecipitationFrame f = StillFrame(0.0101f);
    f.RainAmount = 1.0f;
    EXPECT_TRUE(p.Step(f));
    EXPECT_GT(p.Intensity, 0.0f);
}

// From 0.2 the wetness gains 0.05 of the 0.8 left up to 1, giving 0.24. From 0.8 without rain it
// loses 0.0015 of itself, giving 0.7988. Both are per call, as UpdateWetness takes no time step.
TEST(PrecipitationTest, WetnessRisesQuicklyAndDriesSlowly)
{
    Precipitation p(1, PRECIPITATION_RAIN);
    p.Wetness = 0.2f;
    p.Intensity = 0.5f;
    p.UpdateWetness();
    EXPECT_NEAR(p.Wetness, 0.2f + 0.8f * 0.05f, 1e-6f);
    p.Wetness = 0.8f;
    p.Intensity = 0.0f;
    p.UpdateWetness();
    EXPECT_NEAR(p.Wetness, 0.8f - 0.8f * 0.0015f, 1e-6f);
}

TEST(PrecipitationTest, TheHeadingHasNoJumpWhereTheCarCrossesTheXAxis)
{
    // Just above and just below the axis, heading west and east: the headings differ by the
    // tiny turn between the two directions, never by a constant.
    const struct
    {
        float Degrees;
    } cases[] = {{0.5f}, {-0.5f}, {179.5f}, {-179.5f}, {90.0f}, {-90.0f}, {30.0f}, {-150.0f}};
    for (const auto &c : cases)
    {
        const float r = c.Degrees * 3.14159265f / 180.0f;
        const int expected = (int)std::lround(c.Degrees * 65536.0f / 360.0f);
        const int16_t heading = PrecipitationHeading(bVector3(std::cos(r), std::sin(r), 0.0f));
        // Headings are 16-bit with 65536 to the turn, so 90 degrees is 16384 and 179.5 degrees is
        // 32677. Casting the difference back to 16 bits makes values on either side of the wrap,
        // such as 32767 and -32768, differ by 1 and not by 65535. The tolerance of 8 is about 0.04
        // degrees.
        EXPECT_LE(std::abs((int16_t)(heading - (int16_t)expected)), 8) << c.Degrees;
    }
}

// Swaying scenery: the world's scenery draw asks for the turn of an instance by its phase; the
// wind's sway (1.5 degrees at most) tilts it about the wind and keeps its place.
TEST(PrecipitationTest, SwayingSceneryLeansUpToOneAndAHalfDegreesAndKeepsItsPlace)
{
    InstallCarRenderWorldLinks();
    Precipitation *p = GetViewPrecipitation(1);
    ASSERT_NE(p, nullptr);
    // This is the shared object of view 1, not a local one, so its sway and wind are put back at
    // the end.
    const float savedSway = p->PlantSway;
    const bVector3 savedWind = p->SteadyWind;
    p->SteadyWind = bVector3(1.0f, 0.0f, 0.0f);
    bMatrix4 source, out;
    bIdentity(&source);
    source.v3 = bVector4(40.0f, -7.0f, 2.0f, 1.0f);
    const struct
    {
        // The tilt is 1.5 degrees times the sine of sway plus phase, without its sign: 45 + 45
        // gives 1.5, 30 + 0 gives 0.75, and 270 gives 1.5 because the angle is measured from the
        // up axis by acos.
        float Sway, Phase, TiltDegrees;
    } cases[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 90.0f, 1.5f}, {45.0f, 45.0f, 1.5f}, {30.0f, 0.0f, 0.75f}, {0.0f, 270.0f, 1.5f}};
    for (const auto &c : cases)
    {
        p->PlantSway = c.Sway;
        gWorldCarRenderLinks.GetSpinRotation(1, &out, c.Phase, &source);
        EXPECT_NEAR(out.v3.x, 40.0f, 1e-4f);
        EXPECT_NEAR(out.v3.y, -7.0f, 1e-4f);
        EXPECT_NEAR(out.v3.z, 2.0f, 1e-4f);
        // The up axis leans by the sway's angle about the wind (the turn about the vertical keeps it).
        const float tilt = std::acos(std::fmin(1.0f, out.v2.z)) * 180.0f / 3.14159265f;
        // The cosine above is capped at 1 because rounding can leave v2.z slightly over it, and
        // acos would then return NaN.
        EXPECT_NEAR(tilt, c.TiltDegrees, 0.02f) << c.Sway << " " << c.Phase;
    }
    p->PlantSway = savedSway;
    p->SteadyWind = savedWind;
    ResetWorldLinks();
}

// View 3 has no precipitation and gives null, so a caller must check the pointer before using it.
TEST(PrecipitationTest, EachPlayerViewHasItsOwnRainAndTheRoadReflectionSharesTheFirst)
{
    EXPECT_EQ(GetViewPrecipitation(4), GetViewPrecipitation(1));
    EXPECT_NE(GetViewPrecipitation(2), GetViewPrecipitation(1));
    EXPECT_EQ(GetViewPrecipitation(3), nullptr);
}

namespace
{

// One record of floats covering the whole map.
AttributeTableDesc FloatTable(const char *name, const std::vector<float> &values)
{
    AttributeTableDesc d;
    d.Name = name;
    // These bounds limit where the record applies. A test that asks about a place beyond 1000 has
    // to widen them first.
    d.MinX = -1000.0f, d.MinY = -1000.0f, d.MaxX = 1000.0f, d.MaxY = 1000.0f;
    std::vector<AttributeValue> record;
    for (size_t i = 0; i < values.size(); i++)
    {
        d.Types.push_back(ATTRIBUTE_FLOAT);
        // Floats are packed four bytes apart, so eight values take offsets 0 to 28 and a record
        // size of 32.
        d.Offsets.push_back((int32_t)(4 * i));
        record.push_back(AttrFloat(values[i]));
    }
    d.RecordSize = (int32_t)(4 * values.size());
    d.Records = {AttributeRecord(record)};
    // The tree is a single leaf naming record 0, so there is no split by position.
    d.Tree = {AttributeLeaf(0)};
    return d;
}
} // namespace

class ViewFogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        bInitMainPool();
        // Sky and rain state outlive a test, so they are cleared before each one: leftover rain in
        // view 1 would pull the fog toward the rain's table.
        TheSkyState = SkyState{};
        AnimatedSkyOption = 0;
        GetViewPrecipitation(1)->Intensity = 0.0f;
    }
};

TEST_F(ViewFogTest, TheFogBlendsDayAndNightByTheSkyAndMovesToTheRainFogByTheRain)
{
    const std::vector<float> day = {0.3f, 80.0f, 200.0f, 160.0f, 120.0f, 1, 2, 3};
    const std::vector<float> night = {0.5f, 20.0f, 10.0f, 20.0f, 40.0f, 0, 0, 0};
    const std::vector<float> rain = {0.1f, 40.0f, 100.0f, 100.0f, 100.0f, 0, 0, 0};
    ViewFog fog;
    {
        // The inner scope ends this set of tables before the full set, which names the same day
        // table again, is loaded.
        LoadedTables only({FloatTable("Normal Fog", day)});
        EXPECT_FALSE(ComputeViewFog(&fog, 1)) << "the night's table is missing";
    }
    LoadedTables tables({FloatTable("Normal Fog", day), FloatTable("Night Normal Fog", night),
                         FloatTable("Night Raining Fog", rain), FloatTable("Fog Blend Distance", {0.0f})});
    // The animated sky off: the blend is 1, the day's fog.
    ASSERT_TRUE(ComputeViewFog(&fog, 1));
    EXPECT_FLOAT_EQ(fog.Start, 80.0f);
    EXPECT_FLOAT_EQ(fog.Strength, 0.3f);
    // The third to fifth values of a record are red, green and blue: 200, 160 and 120 are C8, A0
    // and 78.
    EXPECT_EQ(fog.Colour, 0xFFC8A078u);
    // Half-way through a fade toward the far end: a quarter of night.
    TheSkyState.Blend = 0.75f;
    ASSERT_TRUE(ComputeViewFog(&fog, 1));
    // The day's weight is 1 minus the sky's Blend, so 0.75 leaves 0.25 of day: 80 x 0.25 + 20 x
    // 0.75 = 35.
    EXPECT_FLOAT_EQ(fog.Start, 80.0f * 0.25f + 20.0f * 0.75f);
    // Back to the pure day fog, so the rain step below starts from 80 and not from 35.
    TheSkyState.Blend = 0.0f;
    // Rain of 0.5 moves every field half-way to the rain's fog.
    GetViewPrecipitation(1)->Intensity = 0.5f;
    ASSERT_TRUE(ComputeViewFog(&fog, 1));
    EXPECT_FLOAT_EQ(fog.Start, 60.0f);
    EXPECT_FLOAT_EQ(fog.Red, 150.0f);
    EXPECT_EQ(GetViewPrecipitation(1)->Colour[0], 150) << "the rain's screen effect takes the colour";

    ResetRenderPassLinks();
    InstallPrecipitationLinks();
    eViewFogState state;
    gRenderPassLinks.GetViewFogState(1, &state);
    EXPECT_FLOAT_EQ(state.Start, 60.0f);
    // The fog's Strength comes out as Density: half-way from 0.3 to 0.1. The colour 96 82 6E is
    // 150, 130, 110, here without the alpha byte.
    EXPECT_FLOAT_EQ(state.Density, 0.2f);
    EXPECT_EQ(state.Colour, 0x96826Eu);
    ResetRenderPassLinks();
    ResetEffectLinks();
    ResetRaceLinks();
}

TEST_F(ViewFogTest, RainFallsWhereTheRecordsThresholdIsNotBelowTheTimeOfDay)
{
    // Has to run before a table is loaded, as it checks the answer for a missing one.
    EXPECT_EQ(GetRainAmountAt(0.0f, 0.0f), 0.0f) << "no table, no rain";
    // The time factor |sin(seconds + x / 50) / 2 + 1/2| over the degrees of a 360 s cycle.
    const struct
    {
        // A record holds the amount and then the threshold. The amount is returned whole or not at
        // all; the time factor decides between the two but does not scale it.
        float Threshold, Seconds, X;
        float Amount;
    } cases[] = {
        {2.0f, 90.0f, 0.0f, 0.8f},   // a threshold above 1 rains at any time
        {0.5f, 0.0f, 0.0f, 0.8f},    // factor 0.5: not below
        {0.5f, 90.0f, 0.0f, 0.0f},   // factor 1
        {0.5f, 270.0f, 0.0f, 0.8f},  // factor 0
        {0.5f, 40.0f, 2500.0f, 0.0f} // the east position shifts the cycle by 50: factor 1
    };
    const float saved = gWorldTime.Seconds;
    for (const auto &c : cases)
    {
        AttributeTableDesc d = FloatTable("Rain", {0.8f, c.Threshold});
        // The last case asks at x = 2500, outside the usual bounds of 1000. Without the wider
        // table its expected 0 could not be told from the 0 of a place without a record.
        d.MaxX = 5000.0f;
        LoadedTables tables({d});
        gWorldTime.Seconds = c.Seconds;
        EXPECT_FLOAT_EQ(GetRainAmountAt(c.X, 0.0f), c.Amount) << c.Threshold << " " << c.Seconds;
    }
    gWorldTime.Seconds = saved;
}

TEST(PrecipitationTest, AViewWhosePlayerHasNoCarHasNoRain)
{
    bInitMainPool();
    eView view;
    view.ViewIndex = 1;
    view.SetCamera(&view.OwnCamera);
    Player player(0, 0);
    player.car = nullptr;
    Player *const savedPlayer = gPlayers[0];
    const int savedCount = gPlayerCount;
    gPlayers[0] = &player;
    gPlayerCount = 1;
    const float savedStep = gWorldTime.TimeStep;
    // At 33 ms the step is well over the 9 ms limit, so particles that stay still do so for want
    // of a car and not because the step was too short.
    gWorldTime.TimeStep = 1.0f / 30.0f;
    Precipitation p(1, PRECIPITATION_RAIN);
    p.Init(PRECIPITATION_RAIN);
    const bVector4 before = p.Particles[3].Slots[p.CurrentSlot];
    const float sway = p.PlantSway;
    p.Render(&view);
    EXPECT_EQ(p.Particles[3].Slots[p.CurrentSlot].z, before.z);
    EXPECT_EQ(p.PlantSway, sway) << "not updated";
    // The list must let go of player before this function returns, since it points at a local.
    gPlayers[0] = savedPlayer;
    gPlayerCount = savedCount;
    gWorldTime.TimeStep = savedStep;
}

TEST(PrecipitationTest, BothViewsStepOneSharedGust)
{
    // The gust's state and clock are shared between objects, while GustTarget is read from the
    // object that stepped. Starting from a reset makes the first StepWind choose a gust.
    ResetGust();
    Precipitation a(1, PRECIPITATION_RAIN), b(2, PRECIPITATION_RAIN);
    const bVector3 at(0.0f, 0.0f, 0.0f);
    StepWind(&a, 0.1f, at);
    ASSERT_EQ(GetGustState(), 1) << "the first step chooses a gust and starts blowing";
    const bVector3 target = a.GustTarget;
    EXPECT_LE(std::fabs(target.x), 0.025f * 25.0f);
    // The second view's steps run the same gust's clock to its end.
    for (int i = 0; i < 10; i++) StepWind(&b, 0.1f, at);
    EXPECT_EQ(GetGustState(), 0) << "blown out after a second, waiting for the next";
    // The gust b has just run out is in its waiting state for a as well, so this step must leave
    // a's target alone.
    StepWind(&a, 0.1f, at);
    EXPECT_EQ(GetGustState(), 0);
    EXPECT_FLOAT_EQ(a.GustTarget.x, target.x) << "no new gust chosen for the first view";
    ResetGust();
}
