#include "carrender/WorldMarkers.h"

#include "ai/AIMarkerLinks.h"
#include "base/StringHash.h"

#include <gtest/gtest.h>

#include <vector>

// The AI's markers come from the renderer's pool only once it installs its
// entries; hidden, a marker keeps its last matrix; a full pool makes none.
TEST(WorldMarkers, TheAIsMarkersComeFromThePoolThroughTheInstalledEntries)
{
    ResetAIMarkerLinks();
    const uint32_t arrow = bStringHash(AI_AIM_MARKER_MODEL);
    EXPECT_EQ(gAIMarkerLinks.CreateMarker(arrow), nullptr) << "no marker before the renderer installs its pool";
    InstallCarRenderAIMarkerLinks();
    const int before = CountWorldMarkers();
    WorldMarker *m = gAIMarkerLinks.CreateMarker(arrow);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ModelHash, arrow);
    EXPECT_EQ(m->Visible, 0);

    bMatrix4 placed;
    bIdentity(&placed);
    placed.v3 = bVector4(5.0f, 6.0f, 7.0f, 1.0f);
    gAIMarkerLinks.SetMarkerTransform(m, &placed);
    EXPECT_EQ(m->Visible, 1);
    gAIMarkerLinks.SetMarkerTransform(m, nullptr);
    EXPECT_EQ(m->Visible, 0);
    EXPECT_EQ(m->Matrix.v3.x, 5.0f) << "hidden with its last matrix";

    std::vector<WorldMarker *> all = {m};
    while (WorldMarker *more = WorldMarker::Create(arrow))
        all.push_back(more);
    EXPECT_EQ(CountWorldMarkers(), WORLD_MARKER_SLOTS);
    for (WorldMarker *w : all)
        gAIMarkerLinks.ReleaseMarker(w);
    EXPECT_EQ(CountWorldMarkers(), before);
    ResetAIMarkerLinks();
}
