/*
 * Keeps the registry of avoidables in two forms that must agree: a table indexed by id and a list
 * in order of creation. The constructor enters an object in both and the destructor takes it out
 * of both. The queries reach the car through Owner and have a fixed answer when there is none.
 * Snapshots name an avoidable by its id, so the registry has to be restored before references to
 * it are read. AvoidableScan walks the list and hands a visitor those that matter to one car.
 */
#include "race/world/Avoidable.h"

#include "control/CarController.h"
#include "control/CarDriver.h"
#include "base/SnapshotStream.h"
#include "base/bMath.h"
#include "race/world/Car.h"
#include "race/RaceLinks.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/paths/TrackPathManager.h"

// Entry 0 stays unused, because id 0 means "none" in a snapshot.
static Avoidable *sIdTable[AVOIDABLE_MAX_ID + 1];
static bTList<Avoidable> sAvoidables;

Avoidable::Avoidable(int id)
    : Id(id), Position(nullptr), Velocity(nullptr), Acceleration(nullptr), Forward(nullptr), Owner(nullptr),
      RoadPosition(nullptr)
{
    sIdTable[id] = this;
    sAvoidables.AddTail(this);
}

Avoidable *Avoidable::Create()
{
    for (int id = 1; id <= AVOIDABLE_MAX_ID; id++)
        if (sIdTable[id] == nullptr) return new Avoidable(id);
    return nullptr;
}

Avoidable *Avoidable::Create(SnapshotStream *stream, int id)
{
    // The id is checked before the block is read, so a refusal returns without touching the
    // stream.
    if (id < 1 || id > AVOIDABLE_MAX_ID || sIdTable[id] != nullptr) return nullptr;
    Avoidable *a = new Avoidable(id);
    a->DoSnapshot(stream);
    return a;
}

Avoidable::~Avoidable()
{
    bNode::Remove();
    if (Id >= 1 && Id <= AVOIDABLE_MAX_ID && sIdTable[Id] == this) sIdTable[Id] = nullptr;
    // RemoveHead has already unlinked the reference, so Forget only has to null its target and
    // link it to itself.
    while (!References.IsEmpty())
        static_cast<SafePointer<Avoidable> *>(References.RemoveHead())->Forget();
    // The car may outlive its avoidable, as when DestroyAll runs, and must not keep a pointer to
    // it.
    if (Owner != nullptr && Owner->AvoidableRecord == this) Owner->AvoidableRecord = nullptr;
    delete RoadPosition;
}

void Avoidable::SetVectors(const bVector3 *position, const bVector3 *velocity, const bVector3 *acceleration,
                           const bVector3 *forward)
{
    // The pointers are kept, not the values, so the vectors must outlive the avoidable; in return
    // it follows a moving car with no further calls.
    Position = position;
    Velocity = velocity;
    Acceleration = acceleration;
    Forward = forward;
}

void Avoidable::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("Avoidable");
    uint8_t present = RoadPosition != nullptr ? 1 : 0;
    stream->Value8(&present);
    // Only the road position is saved here; the vectors and the owner have to be set again after a
    // restore, as Car::DoSnapshot does.
    if (stream->IsReading() && present != 0 && RoadPosition == nullptr) RoadPosition = new TrackPathCoordinate;
    if (present != 0 && RoadPosition != nullptr) SnapshotTrackPathCoordinate(RoadPosition, stream);
    stream->EndBlock();
}

bool Avoidable::IsOwnerRacing() const
{
    return Owner != nullptr && Owner->Racing != nullptr;
}

bool Avoidable::IsHumanCar() const
{
    return Owner != nullptr && Owner->GetDriverKind() == DRIVER_KIND_HUMAN;
}

bool Avoidable::IsRacerCar() const
{
    return Owner != nullptr && Owner->GetDriverKind() == DRIVER_KIND_RACER;
}

bool Avoidable::IsTrafficCar() const
{
    return Owner != nullptr && Owner->GetDriverKind() == DRIVER_KIND_TRAFFIC;
}

float Avoidable::GetOwnerTrackDistance() const
{
    return Owner != nullptr ? Owner->RoadPosition.Distance : 0.0f;
}

bool Avoidable::IsOwnerFadingIn() const
{
    return Owner != nullptr && Owner->IsSpawnFadeRunning();
}

// The car types carry no damage flag yet: every owner can be damaged.
bool Avoidable::IsOwnerUndamageable() const
{
    return false;
}

CarController *Avoidable::GetOwnerController() const
{
    return Owner != nullptr ? Owner->Controller : nullptr;
}

const DriveTarget *Avoidable::GetOwnerDriveTarget() const
{
    return Owner != nullptr && Owner->Driver != nullptr ? &Owner->Driver->Target : nullptr;
}

bool Avoidable::IsOwnerGrounded() const
{
    return Owner == nullptr || Owner->Body.wheelsOnGround > 2;
}

float Avoidable::GetRadius() const
{
    CarController *c = GetOwnerController();
    if (c != nullptr)
    {
        const float r = gRaceAILinks.GetAvoidanceRadius(c);
        if (r > 0.0f) return r;
    }
    const float r = Velocity != nullptr ? 2.0f * bLength(*Velocity) : 0.0f;
    // At 10 m/s the radius is 20; at 0.5 m/s the rule gives 1, which is raised to 2.
    return r > AVOIDABLE_MIN_RADIUS ? r : AVOIDABLE_MIN_RADIUS;
}

void Avoidable::GetBounds(bVector3 *min, bVector3 *max) const
{
    *min = *max = bVector3(0, 0, 0);
    if (Owner != nullptr) Owner->GetLocalBounds(min, max);
}

float Avoidable::GetAccelerationAlongVelocity() const
{
    if (Acceleration == nullptr) return 0.0f;
    const float speed = Velocity != nullptr ? bLength(*Velocity) : 0.0f;
    if (speed < 0.1f) return bLength(*Acceleration);
    // For an acceleration of (3, 4, 0) and a velocity of (10, 0, 0) this gives 30 / 10 = 3. The
    // test above keeps the division away from a speed near zero.
    return bDot(*Acceleration, *Velocity) / speed;
}

Avoidable *Avoidable::GetById(int id)
{
    return id >= 1 && id <= AVOIDABLE_MAX_ID ? sIdTable[id] : nullptr;
}

bList *Avoidable::GetList()
{
    return &sAvoidables;
}

void Avoidable::DestroyAll()
{
    // The destructor unlinks the object, so the head changes each time and the loop ends.
    while (!sAvoidables.IsEmpty())
        delete sAvoidables.GetHead();
}

void SnapshotAllAvoidables(SnapshotStream *stream)
{
    stream->BeginBlock("SnapshotAllAvoidables");
    uint16_t count = 0;
    if (!stream->IsReading())
        for (Avoidable *a = sAvoidables.GetHead(); a != sAvoidables.EndOfList(); a = a->GetNext())
            count++;
    stream->Value16(&count);
    if (stream->IsReading())
    {
        // The old avoidables go first, since an id still in use would be refused.
        Avoidable::DestroyAll();
        if (count > AVOIDABLE_MAX_ID)
        {
            stream->Fail();
            count = 0;
        }
        for (int i = 0; i < count; i++)
        {
            uint8_t id = 0;
            const int before = stream->Position;
            stream->Value8(&id);
            Avoidable *a = stream->Position == before + 1 ? Avoidable::Create(stream, id) : nullptr;
            if (a == nullptr)
            {
                // A damaged list: what follows cannot be placed.
                stream->Fail();
                break;
            }
        }
    }
    else
    {
        for (Avoidable *a = sAvoidables.GetHead(); a != sAvoidables.EndOfList(); a = a->GetNext())
        {
            uint8_t id = (uint8_t)a->Id;
            stream->Value8(&id);
            a->DoSnapshot(stream);
        }
    }
    stream->EndBlock();
}

void SnapshotAvoidableRef(SnapshotStream *stream, Avoidable **avoidable)
{
    uint8_t id = *avoidable != nullptr ? (uint8_t)(*avoidable)->Id : 0;
    stream->Value8(&id);
    if (stream->IsReading()) *avoidable = Avoidable::GetById(id);
}

void AvoidableScan(const Car *car, AvoidableScanVisitor visit, void *context)
{
    if (car == nullptr || visit == nullptr) return;
    const Avoidable *own = car->AvoidableRecord;
    float radius = AVOIDABLE_MIN_RADIUS;
    if (car->Controller != nullptr)
        radius = bMax(radius, gRaceAILinks.GetAvoidanceRadius(car->Controller));
    else if (own != nullptr)
        radius = own->GetRadius();
    const bVector3 &position = car->Body.position;
    const bVector3 &velocity = car->Body.velocity;
    bList *all = Avoidable::GetList();
    for (bNode *n = all->GetHead(); n != all->EndOfList();)
    {
        Avoidable *a = static_cast<Avoidable *>(static_cast<bTNode<Avoidable> *>(n));
        // The next node is taken before the visit, so the visitor may destroy the avoidable it is
        // given, but not the one after it.
        n = n->GetNext();
        const Car *owner = a->Owner;
        // The car's own avoidable passes this test even while the car fades in or is out of the
        // world.
        if (a != own && owner != nullptr && (owner->IsSpawnFadeRunning() || !owner->InWorld)) continue;
        if (a->Position == nullptr) continue;
        const bVector3 apart = *a->Position - position;
        const float d = bLength(apart);
        if (a != own && d > radius)
        {
            const bVector3 otherVelocity = a->Velocity != nullptr ? *a->Velocity : bVector3(0, 0, 0);
            // For a car doing 20 m/s straight at a standing object this is -20.
            const float closing = d > 0.0f ? bDot(otherVelocity - velocity, apart) / d : 0.0f;
            if (!gRaceAILinks.CanReachAvoidable(a, car, d, closing)) continue;
        }
        if (!visit(a, d, context)) return;
    }
}
