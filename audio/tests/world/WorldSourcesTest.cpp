// World sound sources: trains and planes share their states among the
// nearest sources, a standing plane is silent, fountains sound only in their
// events, and rain starts, thunders and stops on its own clock.
#include "audio/streams/EventStreamPlayer.h"
#include "audio/streams/StreamManager.h"
#include "audio/banks/BankLoader.h"
#include "audio/frontend/SoundEventInstance.h"
#include "audio/tests/world/WorldTestSetup.h"
#include "audio/world/AudioWorldLinks.h"
#include "audio/world/WorldSources.h"
#include "base/StringHash.h"
#include "race/rules/RaceParameters.h"

#include <map>

using namespace audiotest;

namespace
{

std::map<uint32_t, bVector3> sObjects;
float sRain = 0.0f;

// The scene number is ignored, so the hash alone picks the object. The position is written only
// when the object is found, and a found object is never hidden.
bool ObjectAt(int, uint32_t hash, float position[3], bool *hidden)
{
    auto it = sObjects.find(hash);
    if (it == sObjects.end()) return false;
    position[0] = it->second.x;
    position[1] = it->second.y;
    position[2] = it->second.z;
    *hidden = false;
    return true;
}

float Rain(int)
{
    return sRain;
}

class WorldSourcesTest : public WorldSoundTest
{
  protected:
    // The links are installed after the base SetUp, which builds the race and the managers. The
    // map and the rain are file-wide, so they are emptied here to keep one test's objects out of
    // the next.
    void SetUp() override
    {
        WorldSoundTest::SetUp();
        sObjects.clear();
        sRain = 0.0f;
        gAudioWorldLinks.GetAnimatedObjectPosition = ObjectAt;
        gAudioWorldLinks.GetRainIntensity = Rain;
        TheAudioManager->Streams->Setup(1);
        AudioBanksInFlight = 0;
    }
    // The links go first, so nothing in the rest of the teardown can call back into this file's
    // functions. The track number is put back to 0 because the fountain test changes it.
    void TearDown() override
    {
        ResetAudioWorldLinks();
        TheRaceParameters.TrackNumber = 0;
        TheAudioManager->Streams->StopAll();
        WorldSoundTest::TearDown();
    }
    // Adds up the Attached flags, so the result is a count of states as long as the flag is 0 or
    // 1. The cast needs a kind whose states are CSTATE_World.
    static int AttachedStates(int kind)
    {
        int n = 0;
        for (CSTATE_Base *s = Manager(kind)->States; s != nullptr; s = s->NextState)
            n += static_cast<CSTATE_World *>(s)->Attached;
        return n;
    }
    // Finds the state by the address of the source's entry in the world table. Attached is tested
    // too, so an emitter pointer left in a detached state would not count as a holder.
    static const CSTATE_World *HolderOf(int kind, const void *entry)
    {
        for (CSTATE_Base *s = Manager(kind)->States; s != nullptr; s = s->NextState)
        {
            const CSTATE_World *w = static_cast<const CSTATE_World *>(s);
            if (w->Attached != 0 && w->AttachedEmitter == entry) return w;
        }
        return nullptr;
    }
    // Runs n frames of 16 ms. Instances made during a frame are marked as held before the next
    // frame looks at them, so a voice ends only when the code under test ends it.
    void Frames(int kind, int n)
    {
        for (int i = 0; i < n; i++)
        {
            Manager(kind)->Update(0.016f);
            Manager(kind)->PostUpdate();
            KeepInstancesPlaying();
        }
    }
};

} // namespace

TEST_F(WorldSourcesTest, TheNearestTrainsTakeTheSixStates)
{
    Manager(SND_KIND_TRAIN)->CreateStates(AUDIO_MODE_RACE);
    Manager(SND_KIND_TRAIN)->Start();
    // The listener is at the origin, so a coordinate on one axis is the distance. Four trains
    // stand at 100, 150, 200 and 250; three more at 1000 are found but too far away to get a
    // state.
    SndAnimatedSource *trains = gSndWorldSources.Trains;
    for (int i = 0; i < 4; i++)
        sObjects[trains[i].ObjectHash] = bVector3(100.0f + 50.0f * (float)i, 0.0f, 0.0f);
    for (int i = 4; i < 7; i++)
        sObjects[trains[i].ObjectHash] = bVector3(1000.0f, 0.0f, 0.0f);
    Frames(SND_KIND_TRAIN, 1);
    EXPECT_EQ(AttachedStates(SND_KIND_TRAIN), 4);
    for (int i = 0; i < 4; i++)
    {
        const CSTATE_World *holder = HolderOf(SND_KIND_TRAIN, &trains[i]);
        ASSERT_NE(holder, nullptr) << i;
        EXPECT_NE(static_cast<const SFXObj_Train *>(holder->Objects)->Voices[0], nullptr) << "train " << i << " sounds";
    }
    // Two more fill the states; a seventh farther than all of them gets none.
    sObjects[trains[4].ObjectHash] = bVector3(0.0f, 300.0f, 0.0f);
    sObjects[trains[5].ObjectHash] = bVector3(0.0f, 350.0f, 0.0f);
    // 390 is still inside the range of 400, so only the lack of a free state keeps this train out:
    // all six holders, the farthest at 350, are nearer.
    sObjects[trains[6].ObjectHash] = bVector3(0.0f, -390.0f, 0.0f);
    Frames(SND_KIND_TRAIN, 1);
    EXPECT_EQ(AttachedStates(SND_KIND_TRAIN), 6);
    EXPECT_EQ(HolderOf(SND_KIND_TRAIN, &trains[6]), nullptr);
    // Nearer than some: it takes the state of a train farther away than itself.
    sObjects[trains[6].ObjectHash] = bVector3(0.0f, -320.0f, 0.0f);
    // At 320 the train is nearer than only one holder, the one at 350. A single frame must do both
    // the release and the new attachment.
    Frames(SND_KIND_TRAIN, 1);
    EXPECT_NE(HolderOf(SND_KIND_TRAIN, &trains[6]), nullptr);
    EXPECT_EQ(HolderOf(SND_KIND_TRAIN, &trains[5]), nullptr) << "the one at 350 let go";
    for (int i = 0; i < 5; i++)
        EXPECT_NE(HolderOf(SND_KIND_TRAIN, &trains[i]), nullptr) << i;
    // A train never found is left out; one beyond 400 lets its state go.
    sObjects[trains[0].ObjectHash] = bVector3(401.0f, 0.0f, 0.0f);
    Frames(SND_KIND_TRAIN, 1);
    EXPECT_EQ(HolderOf(SND_KIND_TRAIN, &trains[0]), nullptr);
    // The map never gets an entry for trains[10], so each lookup of it answers false; a status of
    // 2 is expected for such a source.
    EXPECT_EQ(trains[10].Status, 2);
}

TEST_F(WorldSourcesTest, APlaneThatStandsStillFallsSilent)
{
    Manager(SND_KIND_PLANE)->CreateStates(AUDIO_MODE_RACE);
    Manager(SND_KIND_PLANE)->Start();
    ASSERT_NE(gSndWorldSources.Planes, nullptr);
    const SndAnimatedSource &plane = gSndWorldSources.Planes[0];
    EXPECT_EQ(plane.Scene, 34);
    // A reference into a std::map stays valid while other entries come and go, so the loop can
    // move the plane through it.
    bVector3 &at = sObjects[plane.ObjectHash];
    at = bVector3(500.0f, 0.0f, 200.0f);
    const CSTATE_World *holder = nullptr;
    struct Case
    {
        // Step is the distance moved in one frame of 16 ms. The cases put the limit between 0.29
        // and 0.5 a frame, and the last one checks that the voice returns after silence.
        float Step;
        bool Sounds;
    } cases[] = {{1.0f, true}, {0.2f, false}, {0.29f, false}, {0.5f, true}};
    for (const Case &c : cases)
    {
        // Three frames give the voice time to follow the new step. All the cases together move the
        // plane by about 6, so its distance of some 540 from the listener hardly changes and
        // cannot be the cause of the silence.
        for (int i = 0; i < 3; i++)
        {
            at.x += c.Step;
            Frames(SND_KIND_PLANE, 1);
        }
        holder = HolderOf(SND_KIND_PLANE, &plane);
        // A silent plane is still expected to hold its state; it is only the voice that goes.
        ASSERT_NE(holder, nullptr);
        const SFXObj_Plane *o = static_cast<const SFXObj_Plane *>(holder->Objects);
        EXPECT_EQ(o->Voices[0] != nullptr, c.Sounds) << "moving " << c.Step << " a frame";
    }
}

TEST_F(WorldSourcesTest, FountainsSoundOnlyInTheirEvents)
{
    // The player's car stands on the promenade of fountains, 24 apart.
    Player->Body.position = bVector3(-420.0f, 900.0f, 12.0f);
    struct Case
    {
        // The cases stand on both sides of each end of the range: 3999 is silent and 4000 sounds,
        // 4198 sounds and 4199 is silent.
        int Event;
        int Sounding;
    } cases[] = {{4199, 0}, {3999, 0}, {4198, 5}, {4000, 5}};
    for (const Case &c : cases)
    {
        // Each case starts from nothing. Seen has to go back to 0 together with the cleared list,
        // because KeepInstancesPlaying starts at that index and would otherwise pass over the new
        // instances. The event number is set before the states are created and started, so both
        // steps see it.
        Manager(SND_KIND_FOUNTAIN)->DestroyAll();
        CreatedInstances().clear();
        Seen = 0;
        TheRaceParameters.TrackNumber = c.Event;
        Manager(SND_KIND_FOUNTAIN)->CreateStates(AUDIO_MODE_RACE);
        Manager(SND_KIND_FOUNTAIN)->Start();
        Frames(SND_KIND_FOUNTAIN, 2);
        EXPECT_EQ(AttachedStates(SND_KIND_FOUNTAIN), c.Sounding) << "event " << c.Event;
        // The voices are counted apart from the attachments, so a state that holds a fountain
        // without sounding fails the test.
        int voices = 0;
        for (CSTATE_Base *st = Manager(SND_KIND_FOUNTAIN)->States; st != nullptr; st = st->NextState)
            voices += static_cast<const SFXObj_Fountain *>(st->Objects)->Voices[0] != nullptr ? 1 : 0;
        EXPECT_EQ(voices, c.Sounding) << "event " << c.Event;
    }
}

TEST_F(WorldSourcesTest, RainThundersOnItsOwnClockAndStopsTenSecondsAfterItEnds)
{
    // The rain object is driven directly by its own Update instead of through the state manager,
    // so its clock advances by exactly dt a call.
    CARSFX_Rain rain;
    rain.SetOwner(PlayerState);
    sRain = 0.3f;
    const float dt = 0.01f;
    // 20000 frames are 200 s. Four waits of the longest length, about 45.3 s each, take some 181
    // s, so at least four thunders are certain to fit.
    std::vector<float> thunders;
    // The time counted in whole frames (a sum of 0.01 s steps drifts by more than the bounds allow).
    for (int frame = 0; frame < 20000; frame++)
    {
        const float t = (float)frame * dt;
        EventStreamPlayer *player = TheAudioManager->Streams->Player;
        // A rise of Accepted across one Update is how the test notices that a thunder was taken by
        // the stream player in this frame.
        const int before = player->Accepted;
        rain.Update(dt);
        if (player->Accepted != before)
        {
            thunders.push_back(t);
            EXPECT_EQ(player->CurrentKind, 4);
            EXPECT_EQ(player->ThunderActive, 1);
            EXPECT_EQ(player->LastArguments[1], 1) << "rain below 0.5";
            player->Release(4);   // the thunder's stream has ended
        }
    }
    ASSERT_NE(rain.Voice, nullptr);
    ASSERT_GE(thunders.size(), 4u);
    for (size_t i = 1; i < thunders.size(); i++)
    {
        // The drawn 25..44 s, then the counter's 33 frames.
        const float gap = thunders[i] - thunders[i - 1] - 33.0f * dt;
        // Both thunders are timed to a whole frame, which the slack of two frames allows for.
        EXPECT_GE(gap, 25.0f - 2 * dt) << i;
        EXPECT_LT(gap, 45.0f + 2 * dt) << i;
    }
    // A busy event-stream channel at an attempt: the clock restarts with the same drawn time.
    const float drawn = rain.NextThunder;
    // Another request takes the channel and is not released, so the next thunder cannot be
    // accepted.
    ASSERT_EQ(TheAudioManager->Streams->Scene->Queue(3, nullptr, 0), 1);
    // Runs up to the frame before the attempt: the counter is back at 0 and the timer has passed
    // the drawn time. The single Update after the loop is the attempt itself.
    while (rain.ThunderCounter != 0 || rain.ThunderTimer <= drawn)
        rain.Update(dt);
    rain.Update(dt);
    EXPECT_LT(rain.ThunderTimer, 2 * dt);
    EXPECT_EQ(rain.NextThunder, drawn);

    sRain = 0.0f;
    // 990 frames are 9.9 s, just short of the ten seconds: the voice must still exist, with its
    // release already posted. The 20 frames after that reach 10.1 s, by which time it must be
    // gone.
    for (int frame = 0; frame < 990; frame++)
        rain.Update(dt);
    ASSERT_NE(rain.Voice, nullptr);
    EXPECT_EQ(rain.Voice->Words[5], 1) << "the rain's release is posted at once";
    for (int frame = 990; frame < 1010; frame++)
        rain.Update(dt);
    EXPECT_EQ(rain.Voice, nullptr);
}
