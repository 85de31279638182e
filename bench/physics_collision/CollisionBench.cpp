// The collision system's hot paths: the broad phase of a step (pruning and the
// sweep of every awake body, polygons gathered) with 1 to 54 dynamic bodies
// over a floor of 160 polygons; a GJK query between two car shapes, cold and warm;
// and the collision step of 8 cars resting on a floor inside four walls.
#include "base/SlotPool.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/collision/Collision.h"
#include "physics/collision/CollisionBodyWitness.h"
#include "physics/collision/Contact.h"
#include "physics/collision/Smokeable.h"
#include "physics/collision/Smokeables.h"
#include "physics/collision/TrackPolygonCollisionBody.h"
#include "physics/collision/tests/CollisionTestCars.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace collisiontest;

namespace
{

// The collision world of the tests, its track floored with 160 tiles of 4 m in
// a 16 x 10 grid from the origin (and no ground quad), with its props running.
struct BenchWorld
{
    CollisionWorld World;
    std::vector<std::unique_ptr<TestCar>> Cars;
    SmokeableType *PropType = nullptr;

    explicit BenchWorld(const std::vector<CollisionPolygonDesc> &walls = {})
    {
        FlatTrackDesc desc;
        desc.Ground = false;
        for (int j = 0; j < 10; j++)
            for (int i = 0; i < 16; i++)
                desc.Polygons.push_back(MakeFloor(4.0f * i, 4.0f * j, 4.0f * i + 4.0f, 4.0f * j + 4.0f, 0.0f));
        desc.Polygons.insert(desc.Polygons.end(), walls.begin(), walls.end());
        if (!World.Open(desc)) abort();
        InitSmokeables();
    }
    ~BenchWorld()
    {
        CollisionBodyWitness::DeleteAll();
        Cars.clear();
        World.Close();
        if (PropType != nullptr) bFree(PropType);
    }
    TestCar *Car(float x, float y, float z)
    {
        Cars.emplace_back(new TestCar((int)Cars.size() + 1));
        TestCar *c = Cars.back().get();
        c->Place(x, y, z);
        c->GivePhysics();
        c->MakeBody(CollisionBody::GetFreeNumber());
        return c;
    }
    // A live prop of a small crate type at rest.
    Smokeable *Prop(float x, float y)
    {
        if (PropType == nullptr)
        {
            PropType = (SmokeableType *)bMalloc((int)sizeof(SmokeableType), ALLOC_ALIGN(16));
            memset((void *)PropType, 0, sizeof(*PropType));
            PropType->Body.Mass = 0.02f;
            for (int i = 0; i < 4; i++)
                PropType->Body.Inertia[i][i] = i == 3 ? 1.0f : 0.002f;
            PropType->Body.YawInertiaScale = 1.0f;
            PropType->Key = 1;
            PropType->Friction = 0.3f;
        }
        Smokeable *s = Smokeable::Create(CollisionBody::GetFreeNumber(), PropType, 0);
        bMatrix4 m;
        bIdentity(&m);
        m.v3 = bVector4(x, y, 0.5f, 1.0f);
        s->Place(m, nullptr, nullptr);
        s->Awake = 1;
        return s;
    }
};

void BM_BroadPhase(benchmark::State &state)
{
    BenchWorld world;
    const int bodies = (int)state.range(0);
    for (int n = 0; n < bodies; n++)
    {
        const float x = 2.0f + 5.0f * (float)(n % 12), y = 2.0f + 3.3f * (float)(n / 12);
        if (n < CAR_COLLISION_BODY_SLOTS)
            world.Car(x, y, 0.22f);
        else
            world.Prop(x, y);
    }
    UpdateCollisions(0.0f);
    bList *list = CollisionBody::GetBodyList();
    bList *pairs = CollisionBodyWitness::GetList();
    for (auto _ : state)
    {
        for (bNode *n = pairs->GetHead(); n != pairs->EndOfList();)
        {
            bNode *next = n->GetNext();
            CollisionBodyWitness *w = CollisionBodyWitness::FromNode(n);
            if (w->ShouldPrune()) delete w;
            n = next;
        }
        for (bNode *n = list->GetHead(); n != list->EndOfList(); n = n->GetNext())
        {
            CollisionBody *b = CollisionBody::FromNode(n);
            if (b->IsDynamic() && b->Awake) CollisionBodyWitness::FindPairs(b);
        }
    }
    state.counters["pairs"] = (double)pairs->CountElements();
    state.counters["polygons"] = (double)gCollisionCounters.Polygons.Live;
    state.SetItemsProcessed(state.iterations() * bodies);
}
BENCHMARK(BM_BroadPhase)->Arg(1)->Arg(8)->Arg(22)->Arg(54);

// Two 20-vertex car shapes 0.5 m apart at an angle.
struct GJKPair
{
    LoadedShapes Shapes;
    CollisionShape *Car;
    GJKWitness W;
    bMatrix4 A, B;

    GJKPair()
    {
        Shapes.Load({MakePrismPolyhedron(1, 10, 2.2f, -0.2f, 0.6f)});
        Car = CollisionShape::FindByKey(1);
        W.SetShapes(Car, Car);
        bIdentity(&A);
        bIdentity(&B);
        B.v0 = bVector4(0.8f, 0.6f, 0, 0);
        B.v1 = bVector4(-0.6f, 0.8f, 0, 0);
        B.v3 = bVector4(4.9f, 0.3f, 0.1f, 1);
    }
};

void BM_GJKCold(benchmark::State &state)
{
    BenchWorld world;
    GJKPair p;
    for (auto _ : state)
    {
        p.W.Simplex.WarmStart = 0;
        p.W.Dirty = 1;
        p.W.SetTransforms(p.A, p.A.v3.Vec3(), p.B, p.B.v3.Vec3());
        benchmark::DoNotOptimize(p.W.GetDistance());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GJKCold);

// Each query moves the second shape 2 mm: the witness is dirty and starts
// from its last simplex.
void BM_GJKWarm(benchmark::State &state)
{
    BenchWorld world;
    GJKPair p;
    float step = 0.002f;
    for (auto _ : state)
    {
        p.B.v3.x += step;
        if (p.B.v3.x > 5.2f || p.B.v3.x < 4.8f) step = -step;
        p.W.SetTransforms(p.A, p.A.v3.Vec3(), p.B, p.B.v3.Vec3());
        benchmark::DoNotOptimize(p.W.GetDistance());
    }
    state.counters["solves/query"] = benchmark::Counter((double)p.W.SolveCount, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GJKWarm);

// Eight cars settling on a floor in a walled box: every body advances and
// the collision step resolves what they touch. The cars are placed again
// every second so the work stays the same.
void BM_CollisionStep8Cars(benchmark::State &state)
{
    BenchWorld world({MakeTestPolygon({bVector3(0, 0, -1), bVector3(0, 0, 3), bVector3(0, 40, 3), bVector3(0, 40, -1)}),
                      MakeTestPolygon({bVector3(64, 0, -1), bVector3(64, 40, -1), bVector3(64, 40, 3), bVector3(64, 0, 3)}),
                      MakeTestPolygon({bVector3(0, 0, -1), bVector3(64, 0, -1), bVector3(64, 0, 3), bVector3(0, 0, 3)}),
                      MakeTestPolygon({bVector3(0, 40, -1), bVector3(0, 40, 3), bVector3(64, 40, 3), bVector3(64, 40, -1)})});
    const float dt = 1.0f / 60.0f;
    int frame = 0;
    for (auto _ : state)
    {
        if (frame++ % 60 == 0)
        {
            state.PauseTiming();
            CollisionBodyWitness::DeleteAll();
            world.Cars.clear();
            for (int i = 0; i < 8; i++)
            {
                TestCar *c = world.Car(4.0f + 4.6f * (float)i, 10.0f + 1.0f * (float)(i % 2), 0.25f);
                c->SetVelocity(bVector3(i % 2 == 0 ? 3.0f : -3.0f, 0, 0));
            }
            state.ResumeTiming();
        }
        for (auto &c : world.Cars)
            c->CollisionBodyOf->Advance(dt);
        UpdateCollisions(dt);
        AdvanceClock(dt);
    }
    state.counters["collisions"] = (double)Collision::GetList()->CountElements();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CollisionStep8Cars);

} // namespace
