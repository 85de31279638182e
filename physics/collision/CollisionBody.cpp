#include "physics/collision/CollisionBody.h"

#include "base/SnapshotStream.h"
#include "base/WorldTime.h"
#include "physics/CarState.h"
#include "world/WorldCollider.h"

#include <cstdio>
#include <cstring>

static bList sBodyList;
static CollisionBody *sNumberTable[COLLISION_BODY_NUMBERS];

CarBodyLinks TheCarBodyLinks = {nullptr, nullptr, nullptr, nullptr};

CollisionBody::CollisionBody(int number, int kind)
    : Kind((int8_t)kind), Dynamic(0), Number((int16_t)number), SuspendCount(0), Awake(0), MinX(-9999999.0f),
      MinY(-9999999.0f), MaxX(-9999999.0f), MaxY(-9999999.0f)
{
    Name[0] = 0;
    if (number >= 0 && number < COLLISION_BODY_NUMBERS && sNumberTable[number] == nullptr)
        sNumberTable[number] = this;
    else
        Number = -1;
    sBodyList.AddHead(this);
}

CollisionBody::~CollisionBody()
{
    bNode::Remove();
    if (Number >= 0 && Number < COLLISION_BODY_NUMBERS && sNumberTable[Number] == this) sNumberTable[Number] = nullptr;
}

void CollisionBody::DoSnapshot(SnapshotStream *stream)
{
    uint8_t state = (uint8_t)((SuspendCount & 0x0F) | (Awake << 4));
    stream->Value8(&state);
    if (stream->IsReading())
    {
        SuspendCount = state & 0x0F;
        Awake = state >> 4;
    }
}

void CollisionBody::Suspend()
{
    if (SuspendCount < 15) SuspendCount++;
}

int CollisionBody::Resume(bool force)
{
    if (force)
        SuspendCount = 0;
    else if (SuspendCount > 0)
        SuspendCount--;
    return SuspendCount;
}

CollisionBody *CollisionBody::GetBodyByNumber(int number)
{
    return number >= 0 && number < COLLISION_BODY_NUMBERS ? sNumberTable[number] : nullptr;
}

int CollisionBody::GetFreeNumber()
{
    for (int n = 0; n < COLLISION_BODY_NUMBERS; n++)
        if (sNumberTable[n] == nullptr) return n;
    return COLLISION_BODY_NUMBERS;
}

void CollisionBody::DoSnapshotAll(SnapshotStream *stream)
{
    stream->BeginBlock("AllCollisionBodies");
    stream->EndBlock();
}

bList *CollisionBody::GetBodyList()
{
    return &sBodyList;
}

DynamicCollisionBody::DynamicCollisionBody(int number, int kind, void *data)
    : CollisionBody(number, kind), HasPhysics(0), Data(data), StepLength(0.0f), StartPosition(0, 0, 0),
      StartVelocity(0, 0, 0), WallContacts(0), CarContacts(0), LocalMin(0, 0, 0), LocalMax(0, 0, 0)
{
    Dynamic = 1;
    memset(&StartMatrix, 0, sizeof(StartMatrix));
}

void DynamicCollisionBody::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("DynamicCollisionBody");
    CollisionBody::DoSnapshot(stream);
    stream->Bytes(&HasPhysics, 1, 4, true);
    if (stream->IsWriting() || stream->IsReading())
    {
        if (Data != nullptr) ((WorldCollider *)Data)->Clear();
        StepLength = 0.0f;
        memset(&StartMatrix, 0, sizeof(StartMatrix));
        StartPosition = StartVelocity = bVector3(0, 0, 0);
    }
    stream->EndBlock();
}

void DynamicCollisionBody::SaveStepStart(float seconds)
{
    StartPosition = GetPosition();
    StartVelocity = GetVelocity();
    StepLength = seconds;
}

static CarState *StateOf(Car *car)
{
    return car != nullptr && TheCarBodyLinks.GetState != nullptr ? TheCarBodyLinks.GetState(car) : nullptr;
}

CarCollisionBody::CarCollisionBody(Car *car, int number)
    : DynamicCollisionBody(number, COLLISION_BODY_CAR,
                           car != nullptr && TheCarBodyLinks.GetCollider != nullptr ? TheCarBodyLinks.GetCollider(car)
                                                                                      : nullptr),
      Owner(car), CollidesWithCars(1), Contacts(0)
{
    Awake = 1;
    // No collision shapes load yet: every car collides as the fallback box.
    LocalMin = CAR_FALLBACK_BOX_MIN;
    LocalMax = CAR_FALLBACK_BOX_MAX;
    LastContactTime = LastGhostContactTime = LastSolidContactTime = gWorldTime.Ticks4000;
    const int id = car != nullptr && TheCarBodyLinks.GetCarId != nullptr ? TheCarBodyLinks.GetCarId(car) : 0;
    snprintf(Name, sizeof(Name), "Car%d", id);
}

void CarCollisionBody::DoSnapshot(SnapshotStream *stream)
{
    stream->BeginBlock("CarCollisionBody");
    DynamicCollisionBody::DoSnapshot(stream);
    if (stream->IsReading()) RefreshPhysicsLinks();
    stream->Value32(&LastSolidContactTime);
    stream->Value32(&LastGhostContactTime);
    stream->Value32(&LastContactTime);
    stream->EndBlock();
}

bVector3 CarCollisionBody::GetPosition()
{
    const CarState *s = StateOf(Owner);
    return s != nullptr ? s->position : bVector3(0, 0, 0);
}

bVector3 CarCollisionBody::GetVelocity()
{
    const CarState *s = StateOf(Owner);
    return s != nullptr ? s->velocity : bVector3(0, 0, 0);
}

void CarCollisionBody::Advance(float seconds)
{
    const CarState *s = StateOf(Owner);
    if (s != nullptr) StartMatrix = s->matrix;
    SaveStepStart(seconds);
    if (Owner != nullptr && TheCarBodyLinks.Step != nullptr) TheCarBodyLinks.Step(Owner, seconds);
    const bVector3 p = GetPosition();
    MinX = p.x - 3.0f;
    MinY = p.y - 3.0f;
    MaxX = p.x + 3.0f;
    MaxY = p.y + 3.0f;
}

void CarCollisionBody::RefreshPhysicsLinks() {}

void CollisionBodyWitness::DeleteAll() {}

void CollisionBodyWitness::DoSnapshotAll(SnapshotStream *stream)
{
    stream->BeginBlock("AllCollisionBodyWitnesses");
    uint16_t count = 0;
    stream->Value16(&count);
    if (stream->IsReading() && count != 0) stream->Fail();
    stream->EndBlock();
}

void TrackPolygonCollisionBody::DoSnapshotAll(SnapshotStream *stream)
{
    stream->BeginBlock("AllTrackPolygonCollisionBodies");
    uint16_t end = 0xFFFF;
    stream->Value16(&end);
    if (stream->IsReading() && end != 0xFFFF) stream->Fail();
    stream->EndBlock();
}
