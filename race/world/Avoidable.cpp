#include "race/world/Avoidable.h"

#include "control/CarController.h"
#include "control/CarDriver.h"
#include "base/SnapshotStream.h"
#include "base/bAngle.h"
#include "race/world/Car.h"
#include "race/RaceLinks.h"
#include "world/paths/TrackPathCoordinate.h"
#include "world/paths/TrackPathManager.h"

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
    if (id < 1 || id > AVOIDABLE_MAX_ID || sIdTable[id] != nullptr) return nullptr;
    Avoidable *a = new Avoidable(id);
    a->DoSnapshot(stream);
    return a;
}

Avoidable::~Avoidable()
{
    bNode::Remove();
    if (Id >= 1 && Id <= AVOIDABLE_MAX_ID && sIdTable[Id] == this) sIdTable[Id] = nullptr;
    while (!References.IsEmpty())
        static_cast<SafePointer<Avoidable> *>(References.RemoveHead())->Forget();
    if (Owner != nullptr && Owner->AvoidableRecord == this) Owner->AvoidableRecord = nullptr;
    delete RoadPosition;
}

void Avoidable::SetVectors(const bVector3 *position, const bVector3 *velocity, const bVector3 *acceleration,
                           const bVector3 *forward)
{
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

float ObstacleEntry::GetLaneValue(int code) const
{
    if (code == 0) return Lateral;
    if (code >= 2 && code <= 5) return Lanes[code - 2];
    return 0.0f;
}

static const ObstacleEntry *OwnEntry(const ObstacleList *list)
{
    return list->OwnIndex < list->Count ? &list->Entries[list->OwnIndex] : nullptr;
}

float ObstacleList::GetAlongGap(const ObstacleEntry &entry) const
{
    const ObstacleEntry *own = OwnEntry(this);
    return entry.RoadParameter - (own != nullptr ? own->RoadParameter : 0.0f);
}

float ObstacleList::GetLateralGap(const ObstacleEntry &entry, int code) const
{
    const ObstacleEntry *own = OwnEntry(this);
    return entry.GetLaneValue(code) - (own != nullptr ? own->GetLaneValue(code) : 0.0f);
}

int ObstacleList::GetGaps(float out[2], const ObstacleEntry &entry, int code) const
{
    out[0] = GetAlongGap(entry);
    out[1] = GetLateralGap(entry, code);
    return OwnIndex;
}

int ObstacleList::IndexOf(const Car *car) const
{
    for (int i = 0; i < Count; i++)
    {
        const Avoidable *a = Avoidable::GetById(Entries[i].AvoidableId);
        if (a != nullptr && a->Owner == car) return i;
    }
    return -1;
}

const ObstacleEntry *ObstacleList::EntryOf(const Car *car) const
{
    const int i = IndexOf(car);
    return i >= 0 ? &Entries[i] : nullptr;
}

const ObstacleEntry *ObstacleList::EntryBefore(const Car *car) const
{
    const int i = IndexOf(car);
    return i > 0 ? &Entries[i - 1] : nullptr;
}

const ObstacleEntry *ObstacleList::EntryOfAvoidable(const Avoidable *avoidable) const
{
    for (int i = 0; i < Count; i++)
        if (avoidable != nullptr && Entries[i].AvoidableId == avoidable->Id) return &Entries[i];
    return nullptr;
}

// (x, y) turned by a 16-bit angle.
static void Rotate2D(float x, float y, int angle, float *outX, float *outY)
{
    float s, c;
    bSinCos(angle, &s, &c);
    *outX = x * c - y * s;
    *outY = x * s + y * c;
}

static float LaneValue(const RoadGraphPlace &p, int code)
{
    if (code == 0) return p.Lateral;
    if (code >= 2 && code <= 5) return p.Lanes[code - 2];
    return 0.0f;
}

void AvoidableScan(ObstacleList *list, const AvoidableRoadGraph *graph, int lane)
{
    list->Count = 0;
    list->OwnIndex = 255;
    Car *car = list->ScanningCar;
    if (car == nullptr || graph == nullptr || !graph->HasRoads()) return;

    const float carDistance = car->RoadPosition.Distance;
    const Avoidable *own = car->AvoidableRecord;
    float radius = AVOIDABLE_MIN_RADIUS;
    if (car->Controller != nullptr)
        radius = bMax(radius, gRaceAILinks.GetAvoidanceRadius(car->Controller));
    else if (own != nullptr)
        radius = own->GetRadius();
    const bVector3 &carPosition = car->Body.position;
    const bVector3 &carVelocity = car->Body.velocity;
    const bVector3 carForward = car->GetForwardVector();
    RoadGraphPlace carPlace;
    if (!graph->Locate(carPosition, &carPlace)) return;
    const float ownLateral = LaneValue(carPlace, lane);

    float keys[OBSTACLE_LIST_SIZE];
    ObstacleEntry *entries = list->Entries;
    int capacity = OBSTACLE_LIST_SIZE - 1;
    bList *all = Avoidable::GetList();
    for (bNode *n = all->GetHead(); n != all->EndOfList(); n = n->GetNext())
    {
        const Avoidable *a = static_cast<const Avoidable *>(static_cast<const bTNode<Avoidable> *>(n));
        const bool isOwn = a == own;
        const Car *owner = a->Owner;
        if (!isOwn && owner != nullptr && (owner->IsSpawnFadeRunning() || !owner->InWorld)) continue;
        if (isOwn) capacity = OBSTACLE_LIST_SIZE;
        if (list->Count >= capacity) continue;
        if (a->Position == nullptr) continue;

        const float d = bDistBetween(*a->Position, carPosition);
        const bVector3 otherVelocity = a->Velocity != nullptr ? *a->Velocity : bVector3(0, 0, 0);
        float relativeSpeed = bLength(otherVelocity - carVelocity);
        const bVector3 otherForward = a->Forward != nullptr ? *a->Forward : bVector3(1, 0, 0);
        if (carForward.x * otherForward.x + carForward.y * otherForward.y < 0.0f) relativeSpeed = -relativeSpeed;
        const float gap = owner != nullptr
                              ? bAbs(TheTrackPathManager.LoopDistanceDelta(carDistance, owner->RoadPosition.Distance))
                              : 0.0f;
        bool nearBy = d <= radius;
        if (!nearBy)
            nearBy = gRaceAILinks.CanReachAvoidable(a, car, d, relativeSpeed);
        if (!nearBy || 3.0f * radius < gap) continue;

        RoadGraphPlace place;
        if (!graph->Locate(*a->Position, &place)) continue;
        ObstacleEntry &e = entries[list->Count];
        e.RoadParameter = place.RoadParameter;
        e.Lateral = place.Lateral;
        for (int i = 0; i < 4; i++)
            e.Lanes[i] = place.Lanes[i];
        Rotate2D(a->Position->x - carPosition.x, a->Position->y - carPosition.y, 0x4000 - place.Angle, &e.Across,
                 &e.Along);
        bVector3 lo, hi;
        a->GetBounds(&lo, &hi);
        const float halfAlong = (hi.x - lo.x) * 0.5f;
        const float halfAcross = (hi.y - lo.y) * 0.5f;
        // V: the sine of the angle between the obstacle's forward direction and the car's heading.
        const float v = otherForward.x * carForward.y - otherForward.y * carForward.x;
        const float v2 = v * v;
        e.HalfAcross = (1.0f - v2) * halfAcross + v2 * halfAlong;
        e.HalfAlong = v2 * halfAcross + (1.0f - v2) * halfAlong;
        e.Segment = place.Segment;
        e.AvoidableId = (int16_t)a->Id;

        const float dy = e.RoadParameter - carPlace.RoadParameter;
        const float dx = e.GetLaneValue(lane) - ownLateral;
        const float key = dx * dx + dy * dy;
        keys[list->Count] = dy < 0.0f ? -key : key;
        list->Count++;
    }

    // A stable bubble pass: behind first (the farthest first), then ahead (the nearest first).
    for (int pass = 0; pass < list->Count; pass++)
    {
        bool moved = false;
        for (int i = 0; i + 1 < list->Count - pass; i++)
        {
            if (keys[i + 1] < keys[i])
            {
                const float k = keys[i];
                keys[i] = keys[i + 1];
                keys[i + 1] = k;
                const ObstacleEntry e = entries[i];
                entries[i] = entries[i + 1];
                entries[i + 1] = e;
                moved = true;
            }
        }
        if (!moved) break;
    }
    for (int i = 0; i < list->Count; i++)
        if (own != nullptr && entries[i].AvoidableId == own->Id) list->OwnIndex = (uint8_t)i;
}
