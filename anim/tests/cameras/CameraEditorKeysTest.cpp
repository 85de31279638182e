// The editor's key list: spacing, deleting, pasting, the undo journal and the
// colour helpers.
#include "anim/tests/cameras/CameraTestTracks.h"

#include <gtest/gtest.h>

using namespace cameratest;

namespace
{
// Works on the editor's flat key list in the global database: a test fills it with SetKeys, runs
// an edit and reads the list back. Edits that can be undone leave records in a journal, which Undo
// takes back newest first. The editor's buffers are allocated after the reset and before a test
// writes its keys.
class CameraEditorKeysTest : public ::testing::Test
{
  protected:
    CameraDatabase &db = TheCameraDatabase;
    void SetUp() override
    {
        ResetCameraDatabase();
        db.AllocateEditorBuffers();
    }
    void TearDown() override { ResetCameraDatabase(); }
    void SetKeys(std::initializer_list<float> parameters)
    {
        db.KeyCount = 0;
        for (float p : parameters)
        {
            // Each key carries its own index as a state value, so a number read back tells which
            // key it came from: key 2 has 2.0 in Eye[0][0].
            const float x = (float)db.KeyCount;
            db.Keys[db.KeyCount++] = TestKey(p, x, x + 0.5f);
        }
    }
    std::vector<float> Parameters() const
    {
        std::vector<float> out;
        for (int i = 0; i < db.KeyCount; i++) out.push_back(db.Keys[i].Parameter);
        return out;
    }
};
} // namespace

TEST_F(CameraEditorKeysTest, MovedKeysKeepAHundredthApartWithinTheirRoom)
{
    const struct
    {
        int Key;
        float AskFor;
        std::vector<float> Expected;
    } kCases[] = {
        {2, 0.95f, {0.0f, 0.2f, 0.95f, 0.96f, 0.97f}},
        {2, 0.99f, {0.0f, 0.2f, 0.97f, 0.98f, 0.99f}},
        {2, 0.001f, {0.0f, 0.01f, 0.02f, 0.6f, 0.8f}},
        {0, -0.5f, {0.0f, 0.2f, 0.4f, 0.6f, 0.8f}},
        {1, 0.001f, {0.0f, 0.01f, 0.4f, 0.6f, 0.8f}},
        {4, 1.0f, {0.0f, 0.2f, 0.4f, 0.6f, 0.99f}},
    };
    for (const auto &c : kCases)
    {
        SetKeys({0.0f, 0.2f, 0.4f, 0.6f, 0.8f});
        // The call takes a change, not a target. Each key needs 0.01 to its neighbours, with the
        // last at most 0.99: key 2 of five can go from 0.02 to 0.97, so asking for 0.99 gives 0.97
        // and pushes the two after it to 0.98 and 0.99. The first key stays at 0.
        db.MoveKeyParameter(c.Key, c.AskFor - db.Keys[c.Key].Parameter);
        const std::vector<float> got = Parameters();
        for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], c.Expected[i], 1e-5f) << c.Key << " " << c.AskFor;
    }
}

TEST_F(CameraEditorKeysTest, DeletingAKeyHandsItsEndStateToThePreviousKey)
{
    SetKeys({0.0f, 0.3f, 0.6f});
    const float middleEnd = db.Keys[1].Eye[1][0];
    // The key before takes over the deleted key's end state, and the third key moves down to index
    // 1.
    db.DeleteKey(1, true);
    EXPECT_EQ(db.KeyCount, 2);
    EXPECT_FLOAT_EQ(db.Keys[0].Eye[1][0], middleEnd);
    EXPECT_FLOAT_EQ(db.Keys[1].Parameter, 0.6f);

    const float keptEnd = db.Keys[0].Eye[1][0];
    db.DeleteKey(1, true);
    EXPECT_EQ(db.KeyCount, 1);
    EXPECT_FLOAT_EQ(db.Keys[0].Eye[1][0], keptEnd) << "deleting the last key leaves the end as it was";
    for (int i : {0, 1, 5}) db.DeleteKey(i, true);
    EXPECT_EQ(db.KeyCount, 1) << "the first key, a key past the end and the only key stay";

    // Undo brings back both keys in their places and their states.
    db.Undo();
    // Two undos are enough to restore both keys, so the refused deletions left no records in the
    // journal.
    db.Undo();
    ASSERT_EQ(db.KeyCount, 3);
    EXPECT_EQ(Parameters(), (std::vector<float>{0.0f, 0.3f, 0.6f}));
    EXPECT_FLOAT_EQ(db.Keys[1].Eye[1][0], middleEnd);
}

TEST_F(CameraEditorKeysTest, PastingKeepsTheTargetsParameter)
{
    SetKeys({0.0f, 0.4f, 0.6f});
    db.PasteKey(2);
    EXPECT_FLOAT_EQ(db.Keys[2].Eye[0][0], 2.0f) << "nothing copied: nothing pasted";
    db.CopyKey(1);
    // The target takes the copied state but not the parameter 0.4, which would put it level with
    // key 1.
    db.PasteKey(2);
    EXPECT_FLOAT_EQ(db.Keys[2].Parameter, 0.6f);
    EXPECT_FLOAT_EQ(db.Keys[2].Eye[0][0], 1.0f);
}

TEST_F(CameraEditorKeysTest, AFullJournalStartsAgainAndUndoReachesTheNewerRecords)
{
    SetKeys({0.0f, 0.5f});
    db.JournalBase = 0;
    // Too near the end for another 140 bytes, so the record goes to the start: the write position
    // ends at 140, not 4140, and one undo is pending.
    db.JournalWrite = 4000;
    db.JournalHeader(CAMERA_UNDO_KEY, 1, 140);
    db.JournalKey(db.Keys[1]);
    EXPECT_EQ(db.JournalWrite, 140);
    EXPECT_EQ(db.UndoPending, 1);

    // The snapshot must come before the edits, since JournalParameterChanges records what differs
    // from it.
    db.SnapshotParameters();
    db.MoveKeyParameter(1, 0.2f);
    db.TrackLength = 7.0f;
    EXPECT_TRUE(db.JournalParameterChanges());
    db.Undo();
    EXPECT_FLOAT_EQ(db.TrackLength, 1.0f);
    db.Undo();
    EXPECT_FLOAT_EQ(db.Keys[1].Parameter, 0.5f);
    // This change is not journalled. The oldest record holds the whole key, so undoing it brings
    // this value back as well.
    db.Keys[1].Eye[0][0] = 99.0f;
    db.Undo();
    EXPECT_FLOAT_EQ(db.Keys[1].Eye[0][0], 1.0f) << "the whole key as journalled";
    EXPECT_TRUE(db.IsJournalEmpty());
    db.Undo();
    EXPECT_TRUE(db.IsJournalEmpty());
}

TEST_F(CameraEditorKeysTest, SpacesCycleThroughThoseTheGroupKindAllows)
{
    const struct
    {
        int Kind, From, Step, Expected;
    } kCases[] = {{CAMERA_GROUP_SCENE, CAMERA_SPACE_WORLD, 1, CAMERA_SPACE_SCENE},
                  {CAMERA_GROUP_SCENE, CAMERA_SPACE_SCENE, 1, CAMERA_SPACE_WORLD},
                  {CAMERA_GROUP_ROUTE, CAMERA_SPACE_HYBRID, 1, CAMERA_SPACE_CAR},
                  {CAMERA_GROUP_ROUTE, CAMERA_SPACE_CAR, -1, CAMERA_SPACE_HYBRID},
                  {CAMERA_GROUP_CATEGORY, CAMERA_SPACE_CAR, 1, CAMERA_SPACE_CAR}};
    for (const auto &c : kCases)
    {
        // The group kind decides which spaces are on offer: a scene steps between two and wraps,
        // while a category has just the car's and stays there.
        db.GroupKind = c.Kind;
        EXPECT_EQ(db.CycleSpace(c.From, c.Step), c.Expected) << c.Kind << " " << c.From;
    }
    // Stepping on from 3 wraps to 0, and stepping back from there gives 3 again.
    EXPECT_EQ(CameraDatabase::CycleDummy(3, 1), 0);
    EXPECT_EQ(CameraDatabase::CycleDummy(77, -1), 3) << "an unknown id starts from <NONE>";
}

TEST_F(CameraEditorKeysTest, ColourConversionsRoundTrip)
{
    float h, s, v;
    // Black has no hue or saturation to work out, so both must come back as zero.
    RgbToHsv(0, 0, 0, &h, &s, &v);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(v, 0.0f);
    // The largest channel is red, green and blue in turn; the last colour has red largest with
    // blue above green, where the hue falls below zero before it is wrapped round.
    const float kColours[][3] = {{1.0f, 0.5f, 0.25f}, {0.2f, 0.9f, 0.4f}, {0.3f, 0.1f, 0.8f}, {0.7f, 0.2f, 0.6f}};
    for (const auto &c : kColours)
    {
        RgbToHsv(c[0], c[1], c[2], &h, &s, &v);
        // Values no colour can have, so an output left unwritten fails the checks.
        float r = -1, g = -1, b = -1;
        HsvToRgb(h, s, v, &r, &g, &b);
        EXPECT_NEAR(r, c[0], 1e-4f);
        EXPECT_NEAR(g, c[1], 1e-4f);
        EXPECT_NEAR(b, c[2], 1e-4f);
        float x, y, angle, radius;
        // Hue serves as the angle and saturation as the radius. The colours all have some
        // saturation, since at radius zero the angle could not be recovered.
        PolarToXY(h, s, &x, &y);
        XYToPolar(x, y, &angle, &radius);
        EXPECT_NEAR(angle, h, 1e-3f);
        EXPECT_NEAR(radius, s, 1e-3f);
    }
}
