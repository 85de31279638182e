// Hibernation of solid streaming packs: resident solids kept across the
// unload and the reopening of their pack.
#include "base/StringHash.h"
#include "render/tests/packs/StreamingTestRig.h"

#include <string>

namespace
{

struct HibernationTest : StreamingTestRig
{
    static std::string Name(const char *prefix, int i) { return prefix + std::to_string(i); }
    // Members are named prefix0, prefix1 and so on, which lets LoadAll find them again by hash.
    // Writing to a file name a second time puts a new pack in its place, which one test uses to
    // reopen a smaller one.
    void WriteSolids(const char *file, const char *prefix, int count)
    {
        std::vector<StreamingMemberDesc> members;
        for (int i = 0; i < count; i++)
            members.push_back(BuildSolidStreamingMember(Name(prefix, i).c_str(), 0));
        Write(file, BuildStreamingPack(STREAMING_PACK_SOLIDS, members));
    }
    // The pack with these members must be open already. The load is only requested here and Settle
    // carries it through, so on return the first count members are resident.
    void LoadAll(const char *prefix, int count)
    {
        std::vector<uint32_t> hashes;
        for (int i = 0; i < count; i++)
            hashes.push_back(bStringHash(Name(prefix, i).c_str()));
        ASSERT_TRUE(eLoadStreamingSolids(hashes.data(), count, nullptr, nullptr, 0));
        Settle();
    }
};

TEST_F(HibernationTest, ASolidStaysBoundAndFindableThroughHibernateUnloadReopenAndWake)
{
    WriteSolids("CAR.BIN", "PART", 3);
    ASSERT_TRUE(eLoadStreamingSolidPack("CAR.BIN", nullptr, nullptr, 0));
    Settle();
    // Only two of the three members are loaded. Hibernation takes resident members alone, hence
    // the counts of 2 below.
    LoadAll("PART", 2);
    eModel *model = eNewModel();
    const uint32_t hash = bStringHash("PART1");
    model->Init(hash);
    eSolid *solid = model->Solid;
    ASSERT_NE(solid, nullptr);

    // This has to come before the unload, which frees the members that are still in the pack.
    EXPECT_EQ(eHibernateStreamingSolidPack("CAR.BIN"), 2);
    EXPECT_EQ(eCountHibernatingSolids(), 2);
    EXPECT_TRUE(eUnloadStreamingSolidPack("CAR.BIN"));
    EXPECT_EQ(model->Solid, solid) << "the unload freed nothing";
    EXPECT_EQ(eFindSolid(hash), solid);
    EXPECT_EQ(eCountResidentStreamingMembers(), 2) << "kept by the hibernation pack";

    ASSERT_TRUE(eLoadStreamingSolidPack("CAR.BIN", nullptr, nullptr, 0));
    Settle();
    // Reopening the pack and waking it are separate steps. The wake hands the hibernating solids
    // back to the entries of the open pack, so it comes after the load has settled.
    eWakeStreamingSolidPack("CAR.BIN");
    EXPECT_EQ(eCountHibernatingSolids(), 0);
    StreamingEntry *entry = Entry(false, "CAR.BIN", hash);
    ASSERT_NE(entry, nullptr);
    // The entry has its data again without another LoadAll, and the checks below find the very
    // same solid, not a second copy.
    EXPECT_NE(entry->Data, 0u);
    // The one reference is the one LoadAll took before hibernation. It came through the round
    // trip, so a single unload below is enough to free the member.
    EXPECT_EQ(entry->RefCount, 1);
    EXPECT_EQ(eFindSolid(hash), solid);
    EXPECT_EQ(model->Solid, solid);
    // Back in its pack, the member goes as any other.
    const uint32_t both[2] = {bStringHash("PART0"), hash};
    eUnloadStreamingSolids(both, 2);
    EXPECT_EQ(model->Solid, nullptr);
    EXPECT_EQ(eFindSolid(hash), nullptr);
    eUnloadStreamingSolidPack("CAR.BIN");
    EXPECT_EQ(eCountResidentStreamingMembers(), 0);
    eFreeModel(model);
}

TEST_F(HibernationTest, TheFirst256MembersHibernateAndTheRestAreFreed)
{
    // 300 is 44 more than the 256 members that can hibernate.
    WriteSolids("BIG.BIN", "S", 300);
    ASSERT_TRUE(eLoadStreamingSolidPack("BIG.BIN", nullptr, nullptr, 0));
    Settle();
    LoadAll("S", 300);
    EXPECT_EQ(eCountLoadedSolids(), 300);
    // The hibernated solids must survive the unload that follows, while the other 44 go with the
    // pack: 300 - 256 = 44.
    EXPECT_EQ(eHibernateStreamingSolidPack("BIG.BIN"), 256);
    eUnloadStreamingSolidPack("BIG.BIN");
    EXPECT_EQ(eCountLoadedSolids(), 256);
    EXPECT_EQ(eCountResidentStreamingMembers(), 256);
    EXPECT_EQ(eHibernateStreamingSolidPack("BIG.BIN"), 0) << "a pack not open has nothing to hibernate";

    // Released through the solid loader, hibernated solids go as well.
    std::vector<uint32_t> hashes;
    // All 300 names are released, including the 44 whose solids are already gone. Releasing those
    // changes nothing, and the 256 leave hibernation although their pack is closed.
    for (int i = 0; i < 300; i++)
        hashes.push_back(bStringHash(Name("S", i).c_str()));
    eUnloadStreamingSolids(hashes.data(), (int)hashes.size());
    EXPECT_EQ(eCountLoadedSolids(), 0);
    EXPECT_EQ(eCountResidentStreamingMembers(), 0);
}

TEST_F(HibernationTest, MembersTheReopenedPackDoesNotNameStayHibernated)
{
    WriteSolids("TRACK.BIN", "X", 2);
    ASSERT_TRUE(eLoadStreamingSolidPack("TRACK.BIN", nullptr, nullptr, 0));
    Settle();
    LoadAll("X", 2);
    EXPECT_EQ(eHibernateStreamingSolidPack("TRACK.BIN"), 2);
    eUnloadStreamingSolidPack("TRACK.BIN");
    // The pack comes back with only its first member.
    WriteSolids("TRACK.BIN", "X", 1);
    ASSERT_TRUE(eLoadStreamingSolidPack("TRACK.BIN", nullptr, nullptr, 0));
    Settle();
    eWakeStreamingSolidPack("TRACK.BIN");
    // X0 went back to the reopened pack. X1 has no entry there, so it stays in hibernation and can
    // still be found by hash.
    EXPECT_EQ(eCountHibernatingSolids(), 1);
    EXPECT_NE(eFindSolid(bStringHash("X1")), nullptr);
    const uint32_t x0 = bStringHash("X0"), x1 = bStringHash("X1");
    // The two solids now live in different places, X0 in the reopened pack and X1 in hibernation.
    // The same call must release both.
    eUnloadStreamingSolids(&x0, 1);
    eUnloadStreamingSolids(&x1, 1);
    EXPECT_EQ(eCountHibernatingSolids(), 0) << "released through the solid loader, it left hibernation";
    EXPECT_EQ(eFindSolid(x1), nullptr);
    eUnloadStreamingSolidPack("TRACK.BIN");
    EXPECT_EQ(eCountResidentStreamingMembers(), 0);
}

// A pack released while another user still holds it keeps its members in place; the release that
// closes it hibernates them first, so a model bound to one keeps its solid after the close.
TEST_F(HibernationTest, TheClosingReleaseOfAPackKeepsItsResidentMembers)
{
    WriteSolids("WHEEL.BIN", "RIM", 2);
    ASSERT_TRUE(eLoadStreamingSolidPack("WHEEL.BIN", nullptr, nullptr, 0));
    // The second load adds another user to the same open pack, so two releases are needed to close
    // it.
    ASSERT_TRUE(eLoadStreamingSolidPack("WHEEL.BIN", nullptr, nullptr, 0));
    Settle();
    LoadAll("RIM", 1);
    eModel *model = eNewModel();
    const uint32_t hash = bStringHash("RIM0");
    model->Init(hash);
    eSolid *solid = model->Solid;
    ASSERT_NE(solid, nullptr);

    EXPECT_TRUE(eReleaseStreamingSolidPackKeepingMembers("WHEEL.BIN"));
    EXPECT_EQ(eCountHibernatingSolids(), 0) << "still open: nothing moves";
    // After the first release the member is still in its own pack's entry, with its data in place.
    EXPECT_NE(Entry(false, "WHEEL.BIN", hash)->Data, 0u);
    // This release closes the pack, so the resident member is moved to hibernation first. RIM1 was
    // never loaded, which is why the count is 1.
    EXPECT_TRUE(eReleaseStreamingSolidPackKeepingMembers("WHEEL.BIN"));
    EXPECT_FALSE(eIsStreamingSolidPackOpen("WHEEL.BIN"));
    EXPECT_EQ(eCountHibernatingSolids(), 1);
    EXPECT_EQ(model->Solid, solid) << "the close freed nothing";
    EXPECT_EQ(eFindSolid(hash), solid);
    // Its user releases it as any other member.
    eUnloadStreamingSolids(&hash, 1);
    // Releasing the solid also clears the model's pointer to it, so the model can be freed
    // afterwards.
    EXPECT_EQ(model->Solid, nullptr);
    EXPECT_EQ(eCountResidentStreamingMembers(), 0);
    EXPECT_FALSE(eReleaseStreamingSolidPackKeepingMembers("WHEEL.BIN")) << "no such pack open";
    eFreeModel(model);
}

} // namespace
