// The demo's collision data on the demo circuit as the generator writes it:
// the demo cars take their shapes, and on the bottom straight, where the props
// stand in section A2, a car clips a cone loose and is held by the wall, the
// same way on every run.
#include "physics/collision/tests/CollisionTestSupport.h"

#include "base/StringHash.h"
#include "base/files/ChunkLoader.h"
#include "cars/parts/CarPartDatabase.h"
#include "cars/ride/RideInfo.h"
#include "physics/collision/Smokeable.h"
#include "shell/loaders/ChunkLoaderTable.h"
#include "tools/DemoCollisionData.h"
#include "tools/DemoData.h"
#include "tools/DemoTrack.h"
#include "world/WorldChunkLoaders.h"
#include "world/events/WorldEventPools.h"
#include "world/events/WorldEvents.h"

#include <cstdint>
#include <cstring>

using namespace collisiontest;

namespace
{

// A chunk tree loaded in place from pool memory through the program's loaders.
struct LoadedChunks
{
    uint8_t *Buffer = nullptr;
    int Size = 0;
    bool Loaded = false;

    explicit LoadedChunks(const std::vector<uint8_t> &tree)
    {
        Size = (int)tree.size();
        Buffer = (uint8_t *)bMalloc(Size, ALLOC_ALIGN(128));
        memcpy(Buffer, tree.data(), tree.size());
        Loaded = LoadChunks((bChunk *)Buffer, Size, "demo collision");
    }
    ~LoadedChunks()
    {
        if (Loaded) EXPECT_TRUE(UnloadChunks((bChunk *)Buffer, Size, "demo collision"));
        bFree(Buffer);
    }
};

} // namespace

class DemoCollisionTest : public CollisionTest
{
  protected:
    DemoCollisionTest() { WithFlatTrack = false; }
    void SetUp() override
    {
        CollisionTest::SetUp();
        InstallChunkLoaderTable();
        RegisterWorldChunkLoaders();
        InitWorldEventPools();
        InitTrackPolygonTable(false);
        std::vector<uint8_t> cars = BuildDemoCarChunks();
        AppendDemoCollisionShapeChunks(&cars);
        Trees.emplace_back(new LoadedChunks(cars));
        for (const DemoFile &f : BuildDemoTrackFiles())
            if (f.Name == std::string("TRACKS\\") + DemoTrackRegion + ".BUN") Trees.emplace_back(new LoadedChunks(f.Data));
        for (const auto &section : BuildDemoSectionTrees())
            Trees.emplace_back(new LoadedChunks(section.second));
        ASSERT_EQ(Trees.size(), 10u);
        for (auto &t : Trees)
            ASSERT_TRUE(t->Loaded);
        InitSmokeables();
    }
    void TearDown() override
    {
        ShutdownSmokeables();
        CollisionBodyWitness::DeleteAll();
        Cars.clear();
        while (!Trees.empty())
            Trees.pop_back();
        FreeTrackPolygonTable();
        ClearWorldEvents();
        ResetCarPartDatabase();
        CollisionTest::TearDown();
    }

    // A demo car of a type on its stock parts.
    TestCar *DemoCar(int carType, const bVector3 &at)
    {
        Rides.emplace_back(new RideInfo);
        RideInfo *ride = Rides.back().get();
        ride->Init(carType, 0, 0, 0);
        ride->SetStockParts(false);
        Cars.emplace_back(new TestCar((int)Cars.size() + 1));
        TestCar *c = Cars.back().get();
        c->Ride = ride;
        c->Place(at.x, at.y, at.z);
        c->GivePhysics();
        c->MakeBody(CollisionBody::GetFreeNumber());
        return c;
    }

    // The y of the straight's wall on the infield side, as the collision data has it.
    static float InfieldWallY()
    {
        const TopologyTree *t = TopologySectionTable::Get(DEMO_PROP_SECTION);
        for (int i = 0; t != nullptr && i < t->PolygonCount; i++)
        {
            const PackedTrackPolygon &p = t->Polygons[i];
            if ((p.Flags & POLYGON_WALL) && p.Y[0] == p.Y[2] && p.Y[0] > 240 * 8) return p.Y[0] / 8.0f;
        }
        return 0.0f;
    }
    // The highest y any vertex of the car's shape reaches.
    static float MaxY(TestCar *car)
    {
        CarCollisionBody *body = car->CollisionBodyOf;
        const bVector3 offset = body->GetShapeOffset();
        const bMatrix4 m = body->GetOrientation();
        float best = -1e30f;
        for (int i = 0; i < body->Shape->VertexCount; i++)
        {
            CollisionSupport s;
            body->Shape->GetVertex(i, &offset, &s);
            bVector3 w;
            bMulMatrixDirection(&w, m, s.Point);
            best = bMax(best, w.y + body->GetPosition().y);
        }
        return best;
    }

    // Drives a coupe along the straight into the cones and the wall and
    // returns a hash of every step's state.
    uint64_t Drive(int *conesLoose, float *highest)
    {
        TestCar *car = DemoCar(0, bVector3(400.0f, 235.8f, 0.3f));
        car->Mover->Rigid->gravity = 0.0f;
        car->SetVelocity(bVector3(12.0f, 3.5f, 0.0f));
        uint64_t h = 0xCBF29CE484222325ull;
        *highest = -1e30f;
        for (int i = 0; i < 240; i++)
        {
            Step();
            *highest = bMax(*highest, MaxY(car));
            const RigidBody *r = car->Mover->Rigid;
            const float state[6] = {r->position.x, r->position.y, r->position.z,
                                    r->momentum.x, r->momentum.y, r->angularMomentum.z};
            for (float f : state)
            {
                uint32_t bits;
                memcpy(&bits, &f, 4);
                h = (h ^ bits) * 0x100000001B3ull;
            }
            h = (h ^ (uint32_t)CollisionBodyWitness::GetList()->CountElements()) * 0x100000001B3ull;
        }
        *conesLoose = 0;
        bList *list = CollisionBody::GetBodyList();
        for (bNode *n = list->GetHead(); n != list->EndOfList(); n = n->GetNext())
        {
            CollisionBody *b = CollisionBody::FromNode(n);
            if (b->Kind != COLLISION_BODY_SMOKEABLE) continue;
            Smokeable *s = static_cast<Smokeable *>(b);
            if (s->Type->Key == bStringHash("DEMO_CONE") && s->HasActivationTime()) (*conesLoose)++;
            const bVector3 p = s->GetPosition();
            uint32_t bits;
            memcpy(&bits, &p.x, 4);
            h = (h ^ bits) * 0x100000001B3ull;
        }
        return h;
    }

    std::vector<std::unique_ptr<LoadedChunks>> Trees;
    std::vector<std::unique_ptr<RideInfo>> Rides;
};

TEST_F(DemoCollisionTest, DemoCarsTakeTheirShapes)
{
    TestCar *coupe = DemoCar(0, bVector3(400, 230, 0.3f));
    TestCar *hatch = DemoCar(1, bVector3(420, 230, 0.3f));
    TestCar *muscle = DemoCar(2, bVector3(440, 230, 0.3f));
    CarCollisionBody *c = coupe->CollisionBodyOf;
    ASSERT_EQ(c->Shape->Kind, COLLISION_SHAPE_POLYHEDRON);
    EXPECT_EQ(c->Shape->Key, bStringHash("COUPE_CV"));
    EXPECT_GT(c->Shape->VertexCount, 16);
    EXPECT_EQ(c->OwnsShape, 0);
    ASSERT_NE(c->BoxShape, nullptr);
    EXPECT_EQ(hatch->CollisionBodyOf->Shape->VertexCount, 8);
    EXPECT_EQ(muscle->CollisionBodyOf->Shape->Kind, COLLISION_SHAPE_BOX);
    EXPECT_EQ(muscle->CollisionBodyOf->OwnsShape, 1);
    // The box around the coupe's shape is its bounds less the centre-of-mass offset.
    bVector3 lo, hi;
    c->GetLocalBounds(&lo, &hi);
    EXPECT_NEAR(hi.x, 2.2f, 1e-4f);
    EXPECT_NEAR(c->BoxShape->HalfExtents.y, hi.y, 1e-4f);
    // Every placed prop is dormant, the bench through its group.
    EXPECT_EQ(CountBodies(COLLISION_BODY_VIRGIN_SMOKEABLE), (int)GetDemoPropPlaces().size());
}

TEST_F(DemoCollisionTest, ACarKnocksAConeLooseAndTheWallHolds)
{
    int loose = 0;
    float highest = 0.0f;
    const uint64_t first = Drive(&loose, &highest);
    EXPECT_GE(loose, 1);
    const float wall = InfieldWallY();
    ASSERT_GT(wall, 240.0f);
    EXPECT_GT(highest, wall - 0.5f);
    EXPECT_LT(highest, wall + 0.02f);

    // The same drive from the start again gives the same states.
    ShutdownSmokeables();
    CollisionBodyWitness::DeleteAll();
    Cars.clear();
    InitSmokeables();
    gWorldTime.Reset();
    gWorldTime.FrameCounter = 0;
    bSetRandomSeed(B_RANDOM_DEFAULT_SEED);
    int looseAgain = 0;
    EXPECT_EQ(Drive(&looseAgain, &highest), first);
    EXPECT_EQ(looseAgain, loose);
}
