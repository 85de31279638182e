// The camera database links chunk tracks into groups, unlinks them, and keeps
// edited tracks in owned blocks.
#include "anim/Cameras.h"
#include "anim/SceneDirector.h"
#include "anim/tests/cameras/CameraTestTracks.h"
#include "race/RaceLinks.h"

#include <gtest/gtest.h>
#include <string>

using namespace cameratest;

namespace
{
// Loads camera chunks built in memory into the one global database and checks which groups and
// tracks result. Loading links a chunk's tracks into groups found by kind and key; unloading takes
// them out again but leaves the groups in place. Tracks that are added or outgrow their block live
// in owned blocks instead, and a ring of recent tracks points at either sort. Because the database
// is shared by the tests, it is reset before and after each one.
class CameraDatabaseTest : public ::testing::Test
{
  protected:
    void SetUp() override { ResetCameraDatabase(); }
    void TearDown() override { ResetCameraDatabase(); }
    CameraDatabase &db = TheCameraDatabase;
};

std::vector<std::string> Names(CameraTrackGroup *g)
{
    std::vector<std::string> out;
    // Copied into strings so that the comparisons go by text and the list does not depend on the
    // tracks staying alive.
    for (const char *n : TrackNames(g)) out.push_back(n);
    return out;
}
} // namespace

TEST_F(CameraDatabaseTest, RecordsOfOneKeyJoinOneGroupAndRelinkAfterAnUnload)
{
    // Key 0x1234 comes twice with another key between, so its second record has to find the
    // existing group: three records make two groups, and "C" follows "A" and "B".
    HeldChunk chunk(BuildCameraChunk(BCHUNK_GENERIC_CAMERAS,
                                     {{0x1234, {{"A", 2.0f, TestKeys({0.0f})}, {"B", 2.0f, TestKeys({0.0f})}}},
                                      {0x9999, {{"X", 1.0f, TestKeys({0.0f})}}},
                                      {0x1234, {{"C", 2.0f, TestKeys({0.0f, 0.5f})}}}}));
    ASSERT_EQ(LoadCameraChunk(chunk.Get()), 1);
    CameraTrackGroup *g = db.FindGroup(CAMERA_GROUP_CATEGORY, 0x1234);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Count, 3u);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(g->FindTrack("C")->KeyCount, 2);
    EXPECT_EQ(db.GroupCounts[CAMERA_GROUP_CATEGORY], 2);

    // An edited track the chunk does not hold goes with the unload too.
    g->AddTrack(TestKeys({0.0f}).data(), 1, 3.0f);
    ASSERT_EQ(UnloadCameraChunk(chunk.Get()), 1);
    EXPECT_EQ(db.GroupCounts[CAMERA_GROUP_CATEGORY], 2) << "groups stay in their array";
    EXPECT_EQ(g->Count, 0u);
    EXPECT_TRUE(g->Tracks.IsEmpty());

    // The group pointer taken before the unload is used again here: the reload fills the same
    // group, without the added track.
    ASSERT_EQ(LoadCameraChunk(chunk.Get()), 1);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(db.FindGroup(CAMERA_GROUP_CATEGORY, 0x9999)->Count, 1u);

    // A bare chunk header: the id with its low byte first, then a size of zero.
    uint8_t other[8] = {0x00, 0xB3, 0x03, 0x80, 0, 0, 0, 0};
    EXPECT_EQ(LoadCameraChunk(reinterpret_cast<bChunk *>(other)), 0) << "0x8003B300 is not a camera chunk";
}

TEST_F(CameraDatabaseTest, AGrownTrackMovesToAnOwnedBlockInPlaceAndAShrunkOneStays)
{
    HeldChunk chunk(BuildCameraChunk(BCHUNK_ROUTE_CAMERAS,
                                     {{RouteGroupKey(12, 1),
                                       {{"Before", 0.0f, TestKeys({0.0f})},
                                        {"Edited", 0.0f, TestKeys({0.0f, 0.3f, 0.6f})},
                                        {"After", 0.0f, TestKeys({0.0f})}}}}));
    LoadCameraChunk(chunk.Get());
    CameraTrackGroup *g = db.FindRouteGroup(12, 1);
    ASSERT_NE(g, nullptr);
    // The road number fills the low half of the key and the direction the high half: 12 is 0x000C
    // and direction 1 gives 0x00010000.
    EXPECT_EQ(g->Key, 0x0001000Cu);
    EXPECT_EQ(db.FindRouteGroup(12, 0), nullptr);

    CameraTrack *edited = g->FindTrack("Edited");
    const CameraKey *chunkKeys = edited->Keys;
    const std::vector<CameraKey> two = TestKeys({0.0f, 0.4f});
    // Two keys fit where three were, so they are written over the chunk's own keys: the second
    // parameter there goes from 0.3 to 0.4.
    ASSERT_TRUE(g->SetTrackKeys(edited, two.data(), 2, 0.0f));
    EXPECT_EQ(edited->Keys, chunkKeys) << "shrinking keeps the chunk's block";
    EXPECT_EQ(edited->KeyCount, 2);
    EXPECT_FALSE(edited->Owned);

    // Four keys exceed both the present two and the three the chunk came with, so the track needs
    // a new block.
    const std::vector<CameraKey> four = TestKeys({0.0f, 0.2f, 0.4f, 0.8f});
    ASSERT_TRUE(g->SetTrackKeys(edited, four.data(), 4, 0.0f));
    // The grown track has a new address, so it must be fetched again from the group; its position
    // between its neighbours is unchanged.
    CameraTrack *grown = g->GetTrack(1);
    EXPECT_NE(grown, edited);
    EXPECT_TRUE(grown->Owned);
    EXPECT_STREQ(grown->Name, "Edited");
    EXPECT_EQ(grown->KeyCount, 4);
    EXPECT_FLOAT_EQ(grown->Keys[3].Parameter, 0.8f);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"Before", "Edited", "After"}));
    EXPECT_EQ(g->Count, 3u);
    EXPECT_FLOAT_EQ(chunkKeys[1].Parameter, 0.4f) << "the chunk's block keeps what it last held";
}

TEST_F(CameraDatabaseTest, OwnedTrackNamesKeepThirteenCharactersAndNewNamesSkipThoseInUse)
{
    CameraTrackGroup *g = db.FindOrAddGroup(CAMERA_GROUP_SCENE, 0x77);
    const CameraKey key = TestKey(0.0f);
    CameraTrack *t = NewOwnedCameraTrack(g, "ABCDEFGHIJKLMNOPQRST", &key, 1, 0.0f);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->Name, "ABCDEFGHIJKLM");
    ReleaseCameraTrack(t);

    // "Track 0" and "Track 2" in use: the search starts at the count (2) and takes 3.
    g->AddTrack(&key, 1, 0.0f);
    g->AddTrack(&key, 1, 0.0f);
    // The second track was given another name by the search; renaming it leaves "Track 1" free,
    // which shows that the search does not go back below the count.
    std::strcpy(g->GetTrack(1)->Name, "Track 2");
    EXPECT_STREQ(g->AddTrack(&key, 1, 0.0f)->Name, "Track 3");
}

TEST_F(CameraDatabaseTest, AGroupArrayHoldsItsRoomAndNoMore)
{
    for (uint32_t k = 0; k < (uint32_t)CAMERA_MAX_CATEGORY_GROUPS; k++)
        ASSERT_NE(db.FindOrAddGroup(CAMERA_GROUP_CATEGORY, k + 1), nullptr);
    // The array is full with keys 1 up to its limit, so a new key gets null instead of a group.
    EXPECT_EQ(db.FindOrAddGroup(CAMERA_GROUP_CATEGORY, 5000), nullptr);
    // The record for key 5000 finds no room and its track is dropped, but the record after it is
    // still read and joins the existing group 7.
    HeldChunk chunk(BuildCameraChunk(BCHUNK_GENERIC_CAMERAS, {{5000, {{"Lost", 1.0f, TestKeys({0.0f})}}},
                                                              {7, {{"Kept", 1.0f, TestKeys({0.0f})}}}}));
    LoadCameraChunk(chunk.Get());
    EXPECT_EQ(db.FindGroup(CAMERA_GROUP_CATEGORY, 5000), nullptr);
    EXPECT_EQ(Names(db.FindGroup(CAMERA_GROUP_CATEGORY, 7)), (std::vector<std::string>{"Kept"}));
    UnloadCameraChunk(chunk.Get());
}

// A damaged record ends where its damage starts: the tracks before stay linked,
// the record after a damaged track is still read, and a record running past the
// chunk ends the chunk.
TEST_F(CameraDatabaseTest, DamagedRecordsKeepTheTracksReadBeforeTheDamage)
{
    struct Case
    {
        const char *What;
        int Patch;  // 0 negative key count, 1 track past its record, 2 record past the chunk, 3 owned flag set
        std::vector<std::string> First, Second;
    };
    const Case kCases[] = {
        {"negative key count", 0, {"Good"}, {"Next"}},
        {"track past its record", 1, {"Good"}, {"Next"}},
        {"record past the chunk", 2, {"Good"}, {}},
        {"track claims to be owned", 3, {"Good"}, {"Next"}},
    };
    for (const Case &c : kCases)
    {
        // Groups outlive an unload, so without this reset a group found below could be left over
        // from the case before.
        ResetCameraDatabase();
        const std::vector<CameraKey> one = TestKeys({0.0f});
        std::vector<uint8_t> bytes = BuildCameraChunk(
            BCHUNK_SCENE_CAMERAS, {{1, {{"Good", 0.0f, one}, {"Bad", 0.0f, one}}}, {2, {{"Next", 0.0f, one}}}});
        // "Bad" starts at 8 + 16 + 32 + 136 = 192: the chunk header, the record's head, then the
        // head and the single key of "Good". These offsets must follow the track layout if it
        // changes.
        const size_t record0 = 8, bad = record0 + 16 + 32 + 136;
        uint32_t recordSize;
        std::memcpy(&recordSize, &bytes[record0 + 4], 4);
        switch (c.Patch)
        {
        // The key count is a signed byte, so 0xFF reads as -1.
        case 0: bytes[bad + 16] = 0xFF; break;
        case 1:
            recordSize -= 100;  // the record ends inside "Bad"; "Next" starts where it says
            std::memcpy(&bytes[record0 + 4], &recordSize, 4);
            // "Bad" ends at 192 + 32 + 136 = 360. Cutting from the record's new end up to there
            // moves "Next" to where the shortened record says the following one begins.
            bytes.erase(bytes.begin() + (long)(record0 + 8 + recordSize), bytes.begin() + (long)(bad + 32 + 136));
            {
                // The chunk's size leaves out its own 8-byte header and has to match the shortened
                // data.
                const uint32_t chunkSize = (uint32_t)bytes.size() - 8;
                std::memcpy(&bytes[4], &chunkSize, 4);
            }
            break;
        case 2:
        {
            const uint32_t huge = 0x7FFFFFF0;
            std::memcpy(&bytes[record0 + 4], &huge, 4);
            // 127 keys of 136 bytes need 17272 bytes, far more than the chunk has. With its true
            // count of one, "Bad" would still lie wholly inside the chunk and could be read.
            bytes[bad + 16] = 0x7F;  // and the track itself runs past the chunk
            break;
        }
        // The owned flag marks a track with a block of its own, which a track lying inside a chunk
        // cannot have.
        case 3: bytes[bad + 17] = 1; break;
        }
        HeldChunk chunk(bytes);
        // Damage does not make the loader turn the chunk away: it still reports the chunk as
        // taken.
        ASSERT_EQ(LoadCameraChunk(chunk.Get()), 1) << c.What;
        CameraTrackGroup *first = db.FindGroup(CAMERA_GROUP_SCENE, 1);
        ASSERT_NE(first, nullptr) << c.What;
        EXPECT_EQ(Names(first), c.First) << c.What;
        CameraTrackGroup *second = db.FindGroup(CAMERA_GROUP_SCENE, 2);
        // A group that was never made and a group without tracks both count as an empty list here.
        EXPECT_EQ(second != nullptr ? Names(second) : std::vector<std::string>{}, c.Second) << c.What;
        UnloadCameraChunk(chunk.Get());
        EXPECT_EQ(first->Count, 0u) << c.What;
    }
}

TEST_F(CameraDatabaseTest, DisplayNamesSayKindRoadAndDirection)
{
    char text[64];
    db.FindOrAddGroup(CAMERA_GROUP_ROUTE, RouteGroupKey(7, 1))->GetDisplayName(text, sizeof(text), true);
    EXPECT_STREQ(text, "Route 7 Bwd");
    db.FindOrAddGroup(CAMERA_GROUP_SCENE, 0xABC)->GetDisplayName(text, sizeof(text), false);
    EXPECT_STREQ(text, "0x000abc <NOT FOUND>");
    db.FindOrAddGroup(CAMERA_GROUP_CATEGORY, 0x1)->GetDisplayName(text, sizeof(text), true);
    EXPECT_STREQ(text, "Category Uknown");
}

TEST_F(CameraDatabaseTest, ADeletedTrackATrackCameraPlaysLastsUntilTheCameraLetsGo)
{
    CameraTrackGroup *g = db.FindOrAddGroup(CAMERA_GROUP_CATEGORY, 0x42);
    const std::vector<CameraKey> keys = TestKeys({0.0f, 0.5f});
    CameraTrack *t = g->AddTrack(keys.data(), 2, 3.0f);
    // The hold has to come before the removal, which would otherwise free the track and leave the
    // checks below reading freed memory.
    HoldCameraTrack(t);
    g->RemoveTrack(t);
    EXPECT_EQ(g->Count, 0u);
    EXPECT_TRUE(g->Tracks.IsEmpty());
    EXPECT_TRUE(t->Released);
    EXPECT_EQ(t->FindKeyIndex(0.7f), 1) << "the camera still reads its keys";
    LetGoCameraTrack(t);  // the last holder frees it
}

TEST_F(CameraDatabaseTest, AChunkLoadedBeforeTheCamerasStartUpKeepsItsTracks)
{
    // The car data's bundle (the scene, route and category tracks) may load before the groups exist.
    db.FreeGroups();
    HeldChunk chunk(BuildCameraChunk(BCHUNK_SCENE_CAMERAS, {{0x5151, {{"Track 0", 10.0f, TestKeys({0.0f, 0.7f})}}}}));
    ASSERT_EQ(LoadCameraChunk(chunk.Get()), 1);
    // With no groups to join, the load could only take the chunk; building the lists afterwards
    // must link its tracks.
    db.BuildGroupLists();
    CameraTrackGroup *g = db.FindGroup(CAMERA_GROUP_SCENE, 0x5151);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->FindTrack("Track 0"), nullptr);
    EXPECT_EQ(g->FindTrack("Track 0")->KeyCount, 2);
    ASSERT_EQ(UnloadCameraChunk(chunk.Get()), 1);
}

TEST_F(CameraDatabaseTest, ARestoredRaceStateForgetsTheRecentTracks)
{
    HeldChunk chunk(BuildCameraChunk(BCHUNK_GENERIC_CAMERAS, {{0x1234, {{"A", 2.0f, TestKeys({0.0f})}, {"B", 2.0f, TestKeys({0.0f})}}}}));
    ASSERT_EQ(LoadCameraChunk(chunk.Get()), 1);
    CameraTrackGroup *g = db.FindGroup(CAMERA_GROUP_CATEGORY, 0x1234);
    ASSERT_NE(g, nullptr);
    db.RememberTrack(g->FindTrack("A"));
    db.RememberTrack(g->FindTrack("B"));
    ASSERT_TRUE(db.IsRecent(g->FindTrack("A")));
    ResetRaceLinks();
    // Installing connects the link to the camera database, so the call below goes the same way as
    // one from the race code.
    InstallAnimRaceLinks();
    gRaceSceneLinks.ClearRecentCameraTracks(); // what the replay manager's restore calls
    EXPECT_FALSE(db.IsRecent(g->FindTrack("A")));
    EXPECT_FALSE(db.IsRecent(g->FindTrack("B")));
    // Two tracks were remembered before the clear, so a write position left alone would put this
    // one at index 2.
    db.RememberTrack(g->FindTrack("B"));
    EXPECT_EQ(db.Recent[0], g->FindTrack("B")) << "the ring starts again at its first entry";
    // The links are global too and are put back so that later tests do not inherit them.
    ResetRaceLinks();
    ASSERT_EQ(UnloadCameraChunk(chunk.Get()), 1);
    EXPECT_EQ(db.Recent[0], nullptr) << "the chunk's tracks went with it";
}

TEST_F(CameraDatabaseTest, ATrackTakenOutOfItsGroupLeavesTheRecentRing)
{
    const CameraKey key = TestKey(0.0f);
    CameraTrackGroup *g = db.FindOrAddGroup(CAMERA_GROUP_SCENE, 0x78);
    CameraTrack *removed = g->AddTrack(&key, 1, 1.0f);
    CameraTrack *released = g->AddTrack(&key, 1, 1.0f);
    CameraTrack *kept = g->AddTrack(&key, 1, 1.0f);
    ASSERT_EQ(g->Count, 3u);
    // Starts the ring at index 0, so the three tracks below take entries 0, 1 and 2.
    db.ClearRecentTracks();
    db.RememberTrack(removed);
    db.RememberTrack(released);
    db.RememberTrack(kept);
    g->RemoveTrack(removed);     // freed: no camera holds it
    ReleaseCameraTrack(released);
    EXPECT_EQ(db.Recent[0], nullptr);
    EXPECT_EQ(db.Recent[1], nullptr);
    // Entries are emptied where they stand and the others do not move up. The ring holds plain
    // pointers, so one left behind would point at a freed track.
    EXPECT_EQ(db.Recent[2], kept);
    g->Clear();
    EXPECT_EQ(db.Recent[2], nullptr) << "a cleared group's tracks leave the ring too";
}
