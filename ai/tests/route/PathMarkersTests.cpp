// The AI's path markers: only the car with id -1 touches them, three markers per road point,
// the rest hidden, the target set released.
#include "ai/tests/AITestSupport.h"

#include "ai/AIMarkerLinks.h"
#include "ai/route/FuturePoints.h"
#include "ai/route/PathMarkers.h"
#include "base/bMatrix.h"

#include <vector>

namespace aitest
{
namespace
{

// A marker pool of plain records: shown or not, its scale, its model.
struct FakeMarker
{
    bool Shown = false;
    float Scale = 0.0f;
    uint32_t Model = 0;
};
std::vector<FakeMarker> sFakes;
int sCreated, sReleased, sTransforms;

class PathMarkersTest : public AITest
{
  protected:
    void SetUp() override
    {
        AITest::SetUp();
        sFakes.assign(300, FakeMarker());
        sCreated = sReleased = sTransforms = 0;
        gAIMarkerLinks.CreateMarker = [](uint32_t) -> WorldMarker * {
            return (WorldMarker *)&sFakes[sCreated++];
        };
        gAIMarkerLinks.SetMarkerTransform = [](WorldMarker *m, const bMatrix4 *t) {
            sTransforms++;
            FakeMarker *f = (FakeMarker *)m;
            f->Shown = t != nullptr;
            if (t != nullptr) f->Scale = t->v0.x;
        };
        gAIMarkerLinks.SetMarkerModel = [](WorldMarker *m, uint32_t h) { ((FakeMarker *)m)->Model = h; };
        gAIMarkerLinks.ReleaseMarker = [](WorldMarker *) { sReleased++; };
        FlatTrackDesc track;
        track.Roads.Roads.push_back(StraightRoad(1, bVector2(0, 0), bVector2(1, 0), 20));
        LoadTrack(track);
    }
    void TearDown() override
    {
        TheRoadMarkers.Release();
        TheTargetMarkers.Release();
        ResetAIMarkerLinks();
        AITest::TearDown();
    }
    static int CountShown()
    {
        int n = 0;
        for (int i = 0; i < sCreated; i++) n += sFakes[i].Shown ? 1 : 0;
        return n;
    }
};

TEST_F(PathMarkersTest, TwelveRoadPointsShowThirtySixMarkersAndHideTheRest)
{
    FuturePoints points(false);
    for (int i = 0; i < 12; i++)
        points.AddPoint(1, i, nullptr, nullptr, nullptr, 10.0f * i, 0.0f, nullptr, false);
    ASSERT_EQ(points.GetCount(), 12);
    ShowPathMarkers(MARKER_CAR_ID, &points, nullptr, 0);
    EXPECT_EQ(sCreated, MARKER_SET_ROWS * MARKER_SET_POINTS);
    EXPECT_EQ(CountShown(), 36);
    EXPECT_EQ(sCreated - CountShown(), 84);
    EXPECT_EQ(TheRoadMarkers.CountShown(), 36);
    // Side markers small, the line's marker larger.
    EXPECT_FLOAT_EQ(((FakeMarker *)TheRoadMarkers.Markers[0][3])->Scale, 0.72f);
    EXPECT_FLOAT_EQ(((FakeMarker *)TheRoadMarkers.Markers[2][3])->Scale, 1.2f);
    EXPECT_NE(((FakeMarker *)TheRoadMarkers.Markers[2][3])->Model, 0u);

    // Fewer points later: the markers beyond them are hidden again.
    FuturePoints fewer(false);
    for (int i = 0; i < 5; i++)
        fewer.AddPoint(1, i, nullptr, nullptr, nullptr, 10.0f * i, 0.0f, nullptr, false);
    ShowPathMarkers(MARKER_CAR_ID, &fewer, nullptr, 0);
    EXPECT_EQ(sCreated, 120) << "the set is made once";
    EXPECT_EQ(CountShown(), 15);
    TheRoadMarkers.Release();
    EXPECT_EQ(sReleased, 120);
    EXPECT_EQ(TheRoadMarkers.Created, 0);
}

TEST_F(PathMarkersTest, OnlyTheMarkedCarTouchesTheMarkers)
{
    FuturePoints points(false);
    points.AddPoint(1, 0, nullptr, nullptr, nullptr, 0.0f, 0.0f, nullptr, false);
    for (int id : {0, 1, 50, -2})
        ShowPathMarkers(id, &points, nullptr, 0);
    EXPECT_EQ(sCreated, 0);
    EXPECT_EQ(sTransforms, 0);
    EXPECT_EQ(TheRoadMarkers.Created, 0);

    // The target set is switched off: it only lets markers it holds go.
    TheTargetMarkers.Create();
    ASSERT_EQ(sCreated, 120);
    ShowPathMarkers(MARKER_CAR_ID, &points, nullptr, 0);
    EXPECT_EQ(TheTargetMarkers.Created, 0);
    EXPECT_EQ(sReleased, 120);
    EXPECT_EQ(CountShown(), 3);
}

} // namespace
} // namespace aitest
