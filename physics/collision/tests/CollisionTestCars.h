// The cars of the collision tests and benchmarks: a car as the collision
// system sees it (its body state, a mover with a bare rigid body, what the
// race would answer about it), the links that read it, shapes loaded from
// written chunks, the main loop's clock, and the world they drive in.
#pragma once

#include "control/CarMover.h"
#include "base/MemoryPool.h"
#include "base/WorldTime.h"
#include "physics/Behaviour.h"
#include "physics/BehaviourSlotPools.h"
#include "physics/CarState.h"
#include "physics/PhysicsLinks.h"
#include "physics/RigidBody.h"
#include "physics/collision/CarCollisionBody.h"
#include "physics/collision/CollisionLinks.h"
#include "physics/collision/CollisionBodyWitness.h"
#include "physics/collision/CollisionShape.h"
#include "physics/collision/Smokeables.h"
#include "physics/tests/TestTuning.h"
#include "tools/ChunkWriter.h"
#include "tools/CollisionDataWriter.h"
#include "tools/FlatTestTrack.h"
#include "world/surfaces/SurfaceType.h"
#include "world/sections/TopologySectionTable.h"
#include "world/surfaces/WorldCollider.h"
#include "world/WorldLinks.h"

#include <cstring>
#include <memory>
#include <vector>

namespace collisiontest
{

// A mover that carries nothing but a rigid body (no damping), integrated in
// steps of at most 1/240 s.
class TestMover : public CarMover, public BehaviourSystem
{
  public:
    explicit TestMover(const BodyTuning *mass) : BehaviourSystem("TestMov")
    {
        Rigid = new RigidBody(mass);
        if (Rigid == nullptr) return;
        Rigid->restDampingOn = 0;
        Rigid->angularDampingOn = 0;
        Append(Rigid);
        Rigid->Update();
    }
    float Update(float dt) override
    {
        if (Rigid == nullptr) return dt;
        const int n = (int)(dt / 0.0041666f) + 1;
        for (int i = 0; i < n; i++)
            Step(dt / (float)n);
        return dt;
    }
    RigidBody *GetRigidBody() override { return Rigid; }
    BehaviourSystem *GetBehaviourSystem() override { return this; }
    bool NeedsTrackSection() override { return false; }
    int GetRestState() override { return RestState; }

    RigidBody *Rigid = nullptr;
    int RestState = 0;
};

// A car as the collision system knows it.
struct TestCar
{
    WorldCollider Collider;
    CarState Body;
    std::unique_ptr<TestMover> Mover;
    int MoverKind = MOVER_KIND_NONE;
    int DriverKind = 1;
    int SettleState = 0;
    bool Fading = false;
    bool Player = false;
    bool Racer = false;
    int Id = 1;
    int Steps = 0;
    int MoverRequests = 0;
    bool ControllerGivesMover = true;
    CarCollisionBody *CollisionBodyOf = nullptr;
    const RideInfo *Ride = nullptr;

    explicit TestCar(int id) : Body(&Collider, GetTestTuning()), Id(id) {}
    ~TestCar()
    {
        delete CollisionBodyOf;
    }
    Car *AsCar() { return reinterpret_cast<Car *>(this); }
    static TestCar *Of(Car *car) { return reinterpret_cast<TestCar *>(car); }

    // At rest at (x, y, z) facing along +x, without physics.
    void Place(float x, float y, float z)
    {
        Body.Init();
        Body.position = bVector3(x, y, z);
        Body.UpdateReferencePoint();
        Collider.UpdateSection(Body.position, 0.0f);
        if (Mover) Mover->Rigid->SetState(Body.position, Body.matrix, bVector3(0, 0, 0), bVector3(0, 0, 0));
    }
    // Under a mover with a rigid body (kind 1), synchronised with the body state.
    void GivePhysics()
    {
        Mover.reset(new TestMover(&GetTestTuning()->Body));
        Mover->Rigid->centreOfMassOffset = bVector3(0, 0, 0);
        Mover->Rigid->SetState(Body.position, Body.matrix, Body.velocity, Body.angularVelocity);
        Mover->Rigid->Update();
        MoverKind = MOVER_KIND_PHYSICS;
        if (CollisionBodyOf != nullptr)
        {
            CollisionBodyOf->HasPhysics = 1;
            CollisionBodyOf->RefreshPhysicsLinks();
        }
    }
    void SetVelocity(const bVector3 &v)
    {
        Body.velocity = v;
        if (Mover)
        {
            Mover->Rigid->momentum = v * Mover->Rigid->mass;
            Mover->Rigid->Update();
        }
    }
    CarCollisionBody *MakeBody(int number)
    {
        delete CollisionBodyOf;
        CollisionBodyOf = new CarCollisionBody(AsCar(), number);
        if (CollisionBodyOf != nullptr)
        {
            CollisionBodyOf->HasPhysics = Mover ? 1 : 0;
            CollisionBodyOf->RefreshPhysicsLinks();
        }
        return CollisionBodyOf;
    }
    // The body state follows the rigid body, as a mover publishes it.
    void Publish()
    {
        if (!Mover) return;
        const RigidBody *r = Mover->Rigid;
        Body.position = r->position;
        Body.velocity = r->velocity;
        Body.matrix = r->orientation;
        Body.angularVelocity = r->angularVelocity;
    }
};

inline float StepLink(Car *car, float seconds)
{
    TestCar *c = TestCar::Of(car);
    c->Steps++;
    if (c->Mover) c->Mover->Update(seconds);
    c->Publish();
    c->Collider.UpdateSection(c->Body.position, 0.0f);
    return seconds;
}

inline void InstallTestCarLinks()
{
    ResetCollisionLinks();
    ResetPhysicsLinks();
    CollisionLinks &l = gCollisionLinks;
    l.StepCar = StepLink;
    l.GetCarState = [](Car *c) { return &TestCar::Of(c)->Body; };
    l.GetCarCollider = [](Car *c) { return &TestCar::Of(c)->Collider; };
    l.GetCarId = [](Car *c) { return TestCar::Of(c)->Id; };
    l.GetMover = [](Car *c) -> CarMover * { return TestCar::Of(c)->Mover.get(); };
    l.GetMoverKind = [](Car *c) { return TestCar::Of(c)->MoverKind; };
    l.GetRide = [](Car *c) { return TestCar::Of(c)->Ride; };
    l.IsSpawnFading = [](Car *c) { return TestCar::Of(c)->Fading; };
    l.HasPlayer = [](Car *c) { return TestCar::Of(c)->Player; };
    l.IsLocalHuman = [](Car *c) { return TestCar::Of(c)->DriverKind == 1; };
    l.IsRacer = [](Car *c) { return TestCar::Of(c)->Racer; };
    l.SetSettleState = [](Car *c, int s) { TestCar::Of(c)->SettleState = s; };
    l.RequestPhysicsMover = [](Car *c, Car *) {
        TestCar *t = TestCar::Of(c);
        t->MoverRequests++;
        if (t->ControllerGivesMover && !t->Mover) t->GivePhysics();
    };
    gPhysicsLinks.GetDriverKind = [](Car *c) { return TestCar::Of(c)->DriverKind; };
    gPhysicsLinks.GetSettleState = [](Car *c) { return TestCar::Of(c)->SettleState; };
    gPhysicsLinks.GetCarState = [](Car *c) { return &TestCar::Of(c)->Body; };
}

// The main loop's advance of the world clock by a frame's step.
inline void AdvanceClock(float dt)
{
    gWorldTime.Ticks4000 += (int32_t)(dt * 4000.0f + 0.5f);
    gWorldTime.FrameCounter++;
    gWorldTime.Seconds = (float)gWorldTime.Ticks4000 * 0.00025f;
}

// The world of the collision tests and benchmarks: the flat test track
// (drivable section A1 over -1000..1000, its collision section A11 with the
// ground quad at height 0 unless left out, then the polygons added; or split
// in two halves), the
// pools and links of a world and a clean clock; closing undoes it all once
// the cars and any other bodies are gone.
class CollisionWorld
{
  public:
    // Without the flat track a caller loads a track of its own.
    bool Open(const FlatTrackDesc &desc = FlatTrackDesc(), bool flatTrack = true)
    {
        Desc = desc;
        CreateBehaviourSlotPools(22);
        CollisionBody::CreatePools();
        InstallTestCarLinks();
        gWorldTime.Reset();
        gWorldTime.FrameCounter = 0;
        return !flatTrack || Track.Load(Desc);
    }
    void Close()
    {
        ShutdownSmokeables();
        CollisionBodyWitness::DeleteAll();
        // Bodies still made for the track's polygons go with it.
        Track.Unload();
        CollisionBody::DeletePools();
        DeleteBehaviourSlotPools();
        ResetCollisionLinks();
        ResetPhysicsLinks();
        ResetWorldLinks();
        gPhysicsSubStep = 1.0f;
    }
    // Adds polygons to the collision section, which is written and loaded
    // again: the records of the polygons before them move and the bodies made
    // for them go, and every collider leaves the section until it looks again.
    bool AddPolygons(const std::vector<CollisionPolygonDesc> &polygons)
    {
        Desc.Polygons.insert(Desc.Polygons.end(), polygons.begin(), polygons.end());
        return Track.ReloadCollision(Desc);
    }
    // The collision section and the record of the index-th added polygon (null when there is none).
    static TopologyTree *GetSection() { return TopologySectionTable::Get(FLAT_TRACK_COLLISION_SECTION); }
    PackedTrackPolygon *GetPolygon(int index) const
    {
        TopologyTree *section = GetSection();
        const int at = index + (Desc.Ground ? 1 : 0);
        return section != nullptr && index >= 0 && at < section->PolygonCount ? &section->Polygons[at] : nullptr;
    }
    int CountPolygons() const { return (int)Desc.Polygons.size(); }

    FlatTestTrack Track;
    FlatTrackDesc Desc;
};

// A polygon of 3 or 4 corners (in order around it) at the heights given.
inline CollisionPolygonDesc MakeTestPolygon(const std::vector<bVector3> &corners, int surface = SURFACE_SOLID_WALL,
                                            int flags = 0, int group = 0)
{
    CollisionPolygonDesc p;
    p.Vertices = corners;
    p.Surface = surface;
    p.Flags = (uint8_t)flags;
    p.Group = group;
    return p;
}
// A wall across the x axis at x, facing -x, from y0 to y1 and z0 to z1.
inline CollisionPolygonDesc MakeWallFacingMinusX(float x, float y0, float y1, float z0, float z1)
{
    return MakeTestPolygon({bVector3(x, y0, z0), bVector3(x, y0, z1), bVector3(x, y1, z1), bVector3(x, y1, z0)});
}
// A floor at height z over a rectangle.
inline CollisionPolygonDesc MakeFloor(float x0, float y0, float x1, float y1, float z)
{
    return MakeTestPolygon({bVector3(x0, y0, z), bVector3(x1, y0, z), bVector3(x1, y1, z), bVector3(x0, y1, z)},
                           SURFACE_ROAD);
}

// Shape chunks written by the data tools and loaded in place from pool memory.
class LoadedShapes
{
  public:
    LoadedShapes() = default;
    explicit LoadedShapes(const std::vector<CollisionPolyhedronDesc> &shapes) { Load(shapes); }
    ~LoadedShapes() { Unload(); }
    LoadedShapes(const LoadedShapes &) = delete;
    LoadedShapes &operator=(const LoadedShapes &) = delete;

    bChunk *Load(const std::vector<CollisionPolyhedronDesc> &shapes)
    {
        ChunkWriter w;
        WriteCollisionShapes(w, shapes);
        return LoadBytes(w.Bytes().Bytes());
    }
    bChunk *LoadBytes(const std::vector<uint8_t> &bytes)
    {
        Unload();
        Buffer = (uint8_t *)bMalloc((int)bytes.size(), ALLOC_ALIGN(16));
        memcpy(Buffer, bytes.data(), bytes.size());
        Chunk = (bChunk *)Buffer;
        CollisionShape::Load(Chunk);
        return Chunk;
    }
    void Unload()
    {
        if (Chunk != nullptr) CollisionShape::Unload(Chunk);
        if (Buffer != nullptr) bFree(Buffer);
        Buffer = nullptr;
        Chunk = nullptr;
    }

    uint8_t *Buffer = nullptr;
    bChunk *Chunk = nullptr;
};

} // namespace collisiontest
