// Opening a car's parts with their sounds and styles, and effect requests at a car.
#include "audio/AudioManager.h"
#include "base/StringHash.h"
#include "carrender/CarRenderSoundLinks.h"
#include "carrender/CarRequests.h"
#include "carrender/tests/CarRenderTestData.h"

#include <gtest/gtest.h>

namespace
{
// Checks the choices behind requests at a car: which sound a moving part makes, which animation
// style it takes, and which wheel an effect goes to. The choosing functions are run over tables of
// cases, with the style cases building a ride first. AnimateCarPart is then run on real render
// data, with a local audio manager and a recording sound link in place of the global ones. Those
// globals have to be put back before the test ends, since the manager lives on its stack.
TEST(CarPartSounds, EachPartOpensAndClosesWithItsSoundByTheAudioMode)
{
    const struct
    {
        int Part;
        bool Open;
        int DoorStyle, Mode;
        int Route, Value;
    } cases[] = {
        {0, true, 0, AUDIO_MODE_FRONT_END, CAR_PART_SOUND_FRONT_END_ID, 81},
        {0, false, 0, AUDIO_MODE_FRONT_END, CAR_PART_SOUND_FRONT_END_ID, 77},
        {1, true, 0, AUDIO_MODE_FRONT_END, CAR_PART_SOUND_FRONT_END_ID, 83},
        {1, false, 0, AUDIO_MODE_FRONT_END, CAR_PART_SOUND_FRONT_END_ID, 82},
        {2, true, 1, AUDIO_MODE_FRONT_END, CAR_PART_SOUND_FRONT_END_ID, 76},
        {2, false, 1, AUDIO_MODE_FRONT_END, CAR_PART_SOUND_FRONT_END_ID, 79},
        {2, true, 3, AUDIO_MODE_FRONT_END, CAR_PART_SOUND_FRONT_END_ID, 80},
        {2, false, 0, AUDIO_MODE_FRONT_END, CAR_PART_SOUND_FRONT_END_ID, 78},
        {0, true, 0, AUDIO_MODE_RACE, CAR_PART_SOUND_COMMON_INDEX, 3},
        {1, false, 0, 0, CAR_PART_SOUND_COMMON_INDEX, 4},
        {2, true, 1, AUDIO_MODE_RACE, CAR_PART_SOUND_COMMON_INDEX, 1},
        {3, true, 0, AUDIO_MODE_FRONT_END, CAR_PART_SOUND_NONE, -1},
        {3, false, 0, AUDIO_MODE_RACE, CAR_PART_SOUND_NONE, -1},
    };
    for (const auto &c : cases)
    {
        const CarPartSound s = ChooseCarPartSound(c.Part, c.Open, c.DoorStyle, c.Mode);
        EXPECT_EQ(s.Route, c.Route) << c.Part << " " << c.Open << " " << c.Mode;
        EXPECT_EQ(s.Value, c.Value) << c.Part << " " << c.Open << " " << c.Mode;
    }
}

TEST_F(CarRenderTest, HoodAndDoorRequestsTakeTheirStyleFromTheParts)
{
    const uint32_t coupe = bStringHash("COUPE");
    // Fills in the kit after construction, because the style depends on it as well as on the level
    // and the attributes.
    auto part = [](int slot, const char *name, int level, int kit, std::vector<std::pair<std::string, uint32_t>> attributes) {
        TestCarPart p(slot, name, level, {}, std::move(attributes), false);
        p.Kit = kit;
        return p;
    };
    // A hood needs kit 5 to have a style: 2, or 4 with a nonzero VERTSPLIT; kit 3 gives 0 even
    // when split. Door style 1 turns into 4 on an upgraded wide body of kit 2 but stays 1 at level
    // 0, and style 3 stays 3. Alt is 1 just for the style-22 hoods.
    const struct
    {
        const char *What;
        std::vector<TestCarPart> Parts;
        int Part, Style, Alt;
    } cases[] = {
        {"kit-5 hood split vertically", {part(CARSLOT_HOOD, "HOOD_K5V", 1, 5, {{"VERTSPLIT", 1}})}, 0, 4, 0},
        {"kit-5 hood", {part(CARSLOT_HOOD, "HOOD_K5", 1, 5, {})}, 0, 2, 0},
        {"kit-5 style-22 hood", {part(CARSLOT_HOOD, "COUPE_STYLE22_HOOD", 1, 5, {})}, 0, 2, 1},
        {"kit-5 style-22 carbon hood", {part(CARSLOT_HOOD, "COUPE_STYLE22_HOOD_CF", 1, 5, {{"VERTSPLIT", 2}})}, 0, 4, 1},
        {"another hood", {part(CARSLOT_HOOD, "HOOD_K3", 1, 3, {{"VERTSPLIT", 1}})}, 0, 0, 0},
        {"no hood", {}, 0, 0, 0},
        {"door style 1 on a wide body kit 2",
         {part(CAR_DOOR_STYLE_SLOT, "DOORS", 0, 0, {{"ANIMSTYLE", 1}}), part(CARSLOT_WIDE_BODY, "WIDE", 1, 2, {})}, 2, 4, 0},
        {"door style 1 on a stock body (kit 2, level 0)",
         {part(CAR_DOOR_STYLE_SLOT, "DOORS", 0, 0, {{"ANIMSTYLE", 1}}), part(CARSLOT_WIDE_BODY, "WIDE", 0, 2, {})}, 3, 1, 0},
        {"door style 3", {part(CAR_DOOR_STYLE_SLOT, "DOORS", 0, 0, {{"ANIMSTYLE", 3}}), part(CARSLOT_WIDE_BODY, "WIDE", 1, 2, {})}, 3, 3, 0},
        {"no door style", {}, 2, 0, 0},
        {"the trunk", {part(CARSLOT_HOOD, "HOOD_K5V", 1, 5, {{"VERTSPLIT", 1}})}, 1, 0, 0},
    };
    for (const auto &c : cases)
    {
        Build(c.Parts);
        // No case expects 9, so a call that left alt unwritten would fail even where 0 is wanted.
        uint8_t alt = 9;
        EXPECT_EQ(CarPartAnimationStyle(*Ride, coupe, c.Part, &alt), c.Style) << c.What;
        EXPECT_EQ(alt, c.Alt) << c.What;
        Clear();
    }
}

TEST_F(CarRenderTest, APartRequestPlaysItsSoundEvenWithoutTheRequestAndOnlyWhereItsRouteLeads)
{
    Build({{CARSLOT_BASE, "COUPE_BASE"}});
    CarRenderInfo *info = CreateCarRenderInfo(Ride.get(), nullptr);
    CarRenderInfo *self = info->Self;
    // Without its self link the render data gets no animation request, which separates the sound
    // from the request; the link is saved to be restored before destruction.
    info->Self = nullptr;
    // Static, so the lambda below can reach it without a capture; it is cleared because it
    // outlives the test body.
    static std::vector<int> played;
    played.clear();
    AudioManager *const savedManager = TheAudioManager;
    AudioManager manager;
    manager.Mode = AUDIO_MODE_FRONT_END;
    TheAudioManager = &manager;
    // Not installed: the id is chosen and nothing plays.
    EXPECT_EQ(AnimateCarPart(info, 0, 1, 1.0f), nullptr) << "no self link, no request";
    // Opening part 0 in front-end mode chooses 81, and the choice is recorded although no player
    // is installed yet.
    EXPECT_EQ(gLastCarPartSound.Value, 81);
    gCarRenderSoundLinks.PlayFrontEndSound = [](int id) { played.push_back(id); };
    AnimateCarPart(info, 1, 0, 20.0f);
    AnimateCarPart(info, 3, 1, 1.0f);
    // Closing part 1 plays 82. Part 3 has no sound route, so its request adds nothing to the list.
    EXPECT_EQ(played, std::vector<int>({82})) << "the right door is silent";
    // Outside the front-end mode the common state takes the index (here none exists).
    manager.Mode = AUDIO_MODE_RACE;
    AnimateCarPart(info, 2, 1, 1.0f);
    EXPECT_EQ(gLastCarPartSound.Route, CAR_PART_SOUND_COMMON_INDEX);
    EXPECT_EQ(gLastCarPartSound.Value, 1);
    // Still one entry: the index chosen in race mode must not reach the front-end player.
    EXPECT_EQ(played.size(), 1u);
    ResetCarRenderSoundLinks();
    // Must happen before the local manager goes out of scope, or the global would point at a dead
    // object.
    TheAudioManager = savedManager;
    info->Self = self;
    DestroyCarRenderInfo(info);
}

TEST(CarEffectRequests, WheelEffectsTakeTheirWheelAndPairFromTheParameter)
{
    // The place is the upper 16 bits of the parameter: 0x00020000 is place 2, and 0x0001FFFF is
    // place 1 whatever the lower bits hold. In these cases places 1 to 8 give the second pair, 0
    // and 9 the first.
    const struct
    {
        int Type;
        float Intensity;
        int Param;
        bool Taken;
        int Sub, Pair;
    } cases[] = {
        {3, 1.0f, 0x00020000, true, 2, 1},  // skid smoke at wheel 2: the second pair
        {3, 1.0f, 0x00090000, true, 9, 0},  // beyond the second pair's range
        {3, 1.0f, 0x001E0000, false, 0, 0}, // place 30: no such list
        {4, 0.5f, 0x0001FFFF, true, 1, 1},
        {8, 1.0f, 0x00010000, true, 1, 1},
        {9, 1.0f, 0x0008FFFF, true, 8, 1},
        {9, 1.0f, 0x0000FFFF, true, 0, 0},
        {11, 1.0f, 0x00050000, true, 0, 0}, // not a wheel effect: place 0, first pair
        {3, 0.0f, 0x00020000, false, 0, 0}, // no intensity
        {0, 1.0f, 0, false, 0, 0},          // no effect
        {30, 1.0f, 0, false, 0, 0},         // outside the table
    };
    for (const auto &c : cases)
    {
        // The value -7 is no valid result, so an output left unset in a taken case shows up.
        int sub = -7, pair = -7;
        EXPECT_EQ(ResolveCarEffectRequest(c.Type, c.Intensity, c.Param, &sub, &pair), c.Taken) << c.Type << " " << c.Param;
        // A refused request makes no promise about its outputs, so they are not compared.
        if (!c.Taken) continue;
        EXPECT_EQ(sub, c.Sub) << c.Type << " " << c.Param;
        EXPECT_EQ(pair, c.Pair) << c.Type << " " << c.Param;
    }
    // A null car is accepted and reported as 0, even with a type, intensity and wheel that would
    // otherwise be taken.
    EXPECT_EQ(CarEmitEffect(nullptr, 3, 1.0f, 0x20000, nullptr), 0);
}
} // namespace
